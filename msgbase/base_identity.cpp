/*
 * Works out where a Squish, JAM or *.MSG base stored as a configured path lives on the host, and
 * keys it so that two paths reaching the same directory and base name compare equal. DescribeBase
 * turns a stored path into a BaseIdentity with directory, name, key and any problem. BaseOwners
 * gathers under those keys the configuration's mail bases at construction and areas through Claim
 * and Release; Refusal and DeleteRefusal then return why a base may not be used, its placement or
 * another owner, or an empty text. BaseDeleteFiles removes a base's files by type.
 */
#include "msgbase/base_identity.h"

#include <filesystem>

#include "msgbase/squish_layout.h"
#include "msgbase/jam_layout.h"
#include "core/text.h"
#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "tdb/config.h"
#include "tdb/database_records.h"

namespace korv {

namespace {

// Whether a relative host path climbs out of the directory it starts from.
bool Climbs(const std::string& relative) {
  // Example: "mail/../../x" normalises to "../x" and climbs; "mail/../x" becomes "x" and does not.
  const std::string normal = std::filesystem::path(relative).lexically_normal().string();
  return normal == ".." || normal.starts_with("../");
}

// "X:", "X:\" or "X:\MAIL\.." : the root of a mapped drive.
bool IsDriveRoot(std::string_view stored) {
  if (!IsDosForm(stored) || stored.size() < 2 || stored[1] != ':') return false;
  std::string rest(stored.substr(2));
  for (char& c : rest)
    if (c == '\\') c = '/';
  // The part after the drive letter is rooted under "/drive" and normalised: "X:\MAIL\.." gives
  // "/drive", "X:\" gives "/drive/", both roots; "X:\MAIL" gives "/drive/MAIL".
  const std::string normal = std::filesystem::path("/drive/" + rest).lexically_normal().string();
  return normal == "/drive" || normal == "/drive/";
}

// The directory part and the base name of a Squish or JAM path.
void SplitBaseName(std::string& dir, std::string& name) {
  // Examples: "bases/sq" gives "bases/" and "sq"; "sq" gives "" and "sq"; "bases/" gives an empty
  // name, which DescribeBase refuses.
  const size_t sep = dir.rfind('/');
  name = sep == std::string::npos ? dir : dir.substr(sep + 1);
  dir = sep == std::string::npos ? std::string() : dir.substr(0, sep + 1);
}

const char* MailName(uint32_t typeField) {
  if (typeField == cfg::NetmailType) return "netmail";
  if (typeField == cfg::BadmailType) return "bad-mail";
  if (typeField == cfg::DupemailType) return "dupe";
  // Any other type field, the private mail one among them.
  return "private mail";
}

}  // namespace

std::string DirectoryKey(const std::string& hostDirectory) {
  // Device and inode when the directory exists, so different spellings of one existing directory
  // share a key.
  const std::string real = CanonicalPath(hostDirectory, CurrentDirectory());
  FileIdentity id;
  if (IdentityOf(real, id)) return "@" + std::to_string(id.device) + ":" + std::to_string(id.inode);
  return UpperText(real);  // not made yet: the lookup of a new name ignores case too
}

std::string HostDirectoryOf(std::string_view stored, const std::string& from) {
  const std::string text = TrimRight(stored);
  HostPathResult host = HostPath(text);
  // A blank or unconvertible path falls back to from; a relative one is joined to it.
  if (Trim(text).empty() || !host.ok) return from;
  return host.path[0] == '/' ? host.path : WithTrailingSeparator(from) + host.path;
}

BaseIdentity DescribeBase(BaseType type, std::string_view stored, const std::string& from) {
  BaseIdentity b;
  b.type = type;
  b.stored = TrimRight(stored);
  if (Trim(b.stored).empty()) {
    b.problem = "its message base path is empty";
    return b;
  }
  HostPathResult host = HostPath(b.stored);
  if (!host.ok) {
    b.problem = host.error;
    return b;
  }
  std::string dir = host.path;
  // For *.MSG the whole path is the directory and the name stays empty, so the key ends in "/".
  if (type != BaseType::Msg) {
    SplitBaseName(dir, b.name);
    // Unlike the earlier problems this one does not return: directory and key are still filled in.
    if (b.name.empty() || b.name == "." || b.name == "..")
      b.problem = "its path " + b.stored + " names a directory, not a base";
  }
  const bool relative = host.path[0] != '/';
  // Only relative paths are checked for climbing out of from.
  b.leavesFrom = relative && Climbs(host.path);
  const std::string full = relative ? WithTrailingSeparator(from) + dir : dir;
  // When several names match the path but for case, the path as written is kept; an empty path
  // means the current directory.
  ResolvedPath found = ResolveCase(full.empty() ? "." : full);
  const std::string real = CanonicalPath(found.status == ResolveStatus::Ambiguous ? full : found.path, from);
  b.directory = WithTrailingSeparator(real);
  b.driveRoot = type == BaseType::Msg && IsDriveRoot(b.stored);
  // Example: an existing directory of device 5 and inode 42 with name "sq" gives "@5:42/SQ".
  b.key = DirectoryKey(real) + "/" + UpperText(b.name);
  return b;
}

const std::vector<const char*>& BaseExtensions(BaseType type, BaseFileSet set) {
  static const std::vector<const char*> none, squishArea{sqext::kLastRead, sqext::kData, sqext::kIndex},
      squishType{sqext::kData, sqext::kOtherB, sqext::kOtherM, sqext::kIndex}, jamArea{jamext::kLastRead, jamext::kTexts, jamext::kIndex, jamext::kHeaders},
      jamType{jamext::kHeaders, jamext::kTexts, jamext::kIndex, jamext::kLastRead};
  // Types other than Squish and JAM have no file list, so BaseDeleteFiles removes nothing for them
  // and still returns true.
  switch (type) {
    case BaseType::Squish: return set == BaseFileSet::AreaDeletion ? squishArea : squishType;
    case BaseType::Jam: return set == BaseFileSet::AreaDeletion ? jamArea : jamType;
    default: return none;
  }
}

bool BaseDeleteFiles(const BaseIdentity& base, BaseFileSet set) {
  if (base.type != BaseType::Msg) {
    // Each listed file is removed and the results are ignored, so this branch always returns true.
    for (const char* ext : BaseExtensions(base.type, set)) RemoveFile(base.File(ext));
    return true;
  }
  std::vector<MsgFile> files;
  // A failed scan removes nothing and returns false; otherwise only the scanned message files and
  // LASTREAD go.
  if (!MsgScan(base.directory, files)) return false;
  for (const MsgFile& f : files) RemoveFile(base.directory + f.name);
  RemoveFile(base.directory + "LASTREAD");
  return true;
}

BaseOwners::BaseOwners(const ConfigRecord& config, const std::string& from) : from_(from) {
  systemDir_ = HostDirectoryOf(config.Text(cfg::SystemPath), from);
  // Computed once, for PlaceProblem's system directory test.
  systemKey_ = DirectoryKey(systemDir_);
  const std::pair<uint32_t, TextField> mail[] = {{cfg::NetmailType, cfg::NetmailPath},
                                                 {cfg::BadmailType, cfg::BadmailPath},
                                                 {cfg::DupemailType, cfg::DupemailPath},
                                                 {cfg::PrivateMailType, cfg::PrivateMailPath}};
  for (const auto& [typeField, pathField] : mail) {
    const BaseIdentity base = Describe(BaseTypeOf(config.Byte(typeField)), config.Text(pathField));
    // Mail bases of no type, PcBoard bases and invalid ones are not registered.
    if (base.type == BaseType::None || base.type == BaseType::PcBoard || !base.Valid()) continue;
    const std::string kind = base.type == BaseType::Msg ? " directory " : " base ";
    // Area number 0 keeps these entries from Release; the Netmail use lets FirstOther pass over
    // the netmail base for a netmail area.
    owners_[base.key].push_back({0, typeField == cfg::NetmailType ? BaseUse::Netmail : BaseUse::MailBase,
                                 "the " + std::string(MailName(typeField)) + kind + base.stored});
  }
}

BaseIdentity BaseOwners::Describe(BaseType type, std::string_view stored) const {
  return DescribeBase(type, stored, from_);
}

BaseIdentity BaseOwners::Describe(const AreaRecord& area) const {
  return Describe(BaseTypeOf(area.Byte(area::FidoBaseType)), area.Text(area::FidoPath));
}

void BaseOwners::Claim(const BaseIdentity& base, uint32_t areaNr, std::string_view areaName, bool netmailArea) {
  // Invalid bases are not claimed; claiming the same base for the same area twice adds two
  // entries.
  if (!base.Valid()) return;
  owners_[base.key].push_back({areaNr, netmailArea ? BaseUse::NetmailArea : BaseUse::Area,
                               "the base of area " + TrimRight(areaName) + " (" + base.stored + ")"});
}

void BaseOwners::Release(const BaseIdentity& base, uint32_t areaNr) {
  auto it = owners_.find(base.key);
  if (it == owners_.end()) return;
  // Removes every entry of that area; with area 0 nothing is removed, so the configuration's bases
  // stay.
  std::erase_if(it->second, [areaNr](const Owner& o) { return o.areaNr == areaNr && areaNr != 0; });
}

std::string BaseOwners::PlaceProblem(const BaseIdentity& base) const {
  if (!base.Valid()) return base.problem;
  if (base.leavesFrom) return "its path " + base.stored + " climbs out of " + WithTrailingSeparator(from_) + " through \"..\"";
  // Root and system directory are refused only for *.MSG directories; Squish and JAM bases may sit
  // there.
  if (base.type != BaseType::Msg) return {};
  if (base.IsRoot()) return "its path " + base.stored + " is a root directory";
  if (DirectoryKey(base.directory) == systemKey_) return "its path " + base.stored + " is the system directory " + systemDir_;
  return {};
}

const BaseOwners::Owner* BaseOwners::FirstOther(const BaseIdentity& base, uint32_t self, bool netmailArea) const {
  auto it = owners_.find(base.key);
  if (it == owners_.end()) return nullptr;
  for (const Owner& o : it->second) {
    // Entries of area 0 are never taken for self, so the configuration's bases count as others for
    // every area.
    if (o.areaNr != 0 && o.areaNr == self) continue;
    if (o.use == BaseUse::Netmail && netmailArea) continue;
    return &o;
  }
  return nullptr;
}

std::string BaseOwners::Refusal(const BaseIdentity& base, bool netmailArea, uint32_t self) const {
  // Placement problems come before ownership; an empty result means the base may be used.
  if (std::string problem = PlaceProblem(base); !problem.empty()) return problem;
  const Owner* other = FirstOther(base, self, netmailArea);
  return other ? "its base " + base.stored + " is also " + other->what : std::string();
}

std::string BaseOwners::DeleteRefusal(const BaseIdentity& base, uint32_t self) const {
  // netmailArea is false here, so a base that is also the configured netmail base is refused for
  // deletion even for a netmail area.
  return Refusal(base, false, self);
}

}  // namespace korv
