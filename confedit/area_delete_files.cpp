#include "confedit/area_delete_files.h"

#include <filesystem>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "tdb/basetype.h"
#include "tdb/config.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

const std::vector<const char*>& Extensions(BaseType type, BaseFileSet set) {
  static const std::vector<const char*> none, squishArea{".SQL", ".SQD", ".SQI"},
      squishType{".SQD", ".SQB", ".SQM", ".SQI"}, jamArea{".JLR", ".JDT", ".JDX", ".JHR"},
      jamType{".JHR", ".JDT", ".JDX", ".JLR"};
  switch (type) {
    case BaseType::Squish: return set == BaseFileSet::AreaDeletion ? squishArea : squishType;
    case BaseType::Jam: return set == BaseFileSet::AreaDeletion ? jamArea : jamType;
    default: return none;
  }
}

// The components between separators, a drive prefix left out.
std::vector<std::string> Components(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool NamesParent(const std::vector<std::string>& parts) {
  for (const std::string& p : parts)
    if (p == "..") return true;
  return false;
}

// Whether the host directory is the file system's root, followed through symbolic links.
bool IsRootDirectory(const std::string& storedDir) {
  std::string host;
  bool exists = false;
  if (!LocateFile(storedDir, host, exists) || !exists) return false;
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(host, ec);
  return !ec && real == real.root_path();
}

bool DeleteMsgFiles(const std::string& dir) {
  std::vector<MsgFile> files;
  if (!MsgScan(dir, files)) return false;
  for (const MsgFile& f : files) RemoveFile(dir + f.name);
  RemoveFile(dir + "LASTREAD");
  return true;
}

std::string Refused(const AreaRecord& area, const std::string& why) {
  std::string text = "Files of " + TrimRight(area.Text(area::FidoName)) + " not deleted: " + why;
  LogTimed("[AreaDelete] " + text);
  return text;
}

// The key two stored base paths share when they name the same base.
std::string BaseKey(std::string_view storedPath) {
  HostPathResult host = HostPath(TrimRight(storedPath));
  std::string key = UpperText(host.ok ? host.path : std::string(storedPath));
  while (!key.empty() && IsSeparator(key.back())) key.pop_back();
  return key;
}

}  // namespace

BaseFileGuard::BaseFileGuard() {
  const ConfigRecord& c = Config().record;
  for (TextField f : {cfg::NetmailPath, cfg::BadmailPath, cfg::DupemailPath, cfg::PrivateMailPath}) {
    const std::string path = TrimRight(c.Text(f));
    if (!path.empty()) ++users_[BaseKey(path)];
  }
  AreaRecord a;
  for (uint32_t n = 1; n <= AreaCount(); ++n)
    if (AreaRead(n, a) && a.Byte(area::Deleted) == 0 && a.Byte(area::FidoBaseType) != 0) ++users_[BaseKey(a.Text(area::FidoPath))];
}

void BaseFileGuard::Release(const AreaRecord& area) {
  if (area.Byte(area::FidoBaseType) == 0) return;
  auto it = users_.find(BaseKey(area.Text(area::FidoPath)));
  if (it != users_.end() && it->second > 0) --it->second;
}

std::string BaseFileGuard::Delete(const AreaRecord& area, BaseFileSet set) {
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  if (type != BaseType::Msg && Extensions(type, set).empty()) return {};
  const std::string path = TrimRight(area.Text(area::FidoPath));
  if (Trim(path).empty()) return Refused(area, "its message base path is empty");
  const std::vector<std::string> parts = Components(path);
  if (NamesParent(parts)) return Refused(area, "its path " + path + " holds \"..\"");
  if (parts.empty()) return Refused(area, "its path " + path + " is a root directory");
  HostPathResult host = HostPath(path);
  if (!host.ok) return Refused(area, host.error);
  auto it = users_.find(BaseKey(path));
  const bool inUse = area.Byte(area::Deleted) == 0;
  if (it != users_.end() && it->second > (inUse ? 1 : 0))
    return Refused(area, "its base " + path + " is also used by another area or the system");
  if (type == BaseType::Msg) {
    if (set == BaseFileSet::TypeChange) return {};
    const std::string dir = WithTrailingSeparator(path);
    if (IsRootDirectory(dir)) return Refused(area, "its path " + path + " leads to the root directory");
    if (!DeleteMsgFiles(dir)) return Refused(area, "its directory " + dir + " cannot be searched");
    return {};
  }
  if (EndsWithSeparator(path)) return Refused(area, "its path " + path + " names a directory, not a base");
  for (const char* ext : Extensions(type, set)) RemoveFile(path + ext);
  return {};
}

}  // namespace korv::confedit
