// Waffle imports: the newsgroups list (USENET), SYSTEMS and PATHS.
#include "confedit/area_import.h"
#include "confedit/link_batch.h"
#include "core/text.h"
#include "platform/textfile.h"
#include "tdb/database.h"
#include "tdb/index.h"

namespace korv::confedit {

namespace {

// Each line is cut to this many characters before parsing, so a longer name or option tail is
// truncated rather than rejected.
constexpr size_t kNewsgroupLine = 100;

bool Printable(std::string_view s) {
  // Control codes below 32 and DEL make the text unprintable; bytes from 128 up pass.
  for (char c : s)
    if (uint8_t(c) < 32 || c == 127) return false;
  return true;
}

// "/MOD", "/MOD=moderator" and "/MEXP=number" (an unreadable number gives the default).
void NewsgroupOptions(const std::vector<std::string>& words, AreaRecord& rec) {
  // words[0] is the newsgroup name, so options start at index 1. The caller upper-cases the line
  // first, which makes "/mod" match and stores the moderator in capitals.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "/MOD" || w.rfind("/MOD=", 0) == 0) {
      rec.SetByte(area::Moderated, 1);
      // Only "/MOD=" followed by at least one character sets a moderator; a plain "/MOD" or an
      // empty "/MOD=" keeps any existing one.
      if (w.size() > 5) rec.SetText(area::Moderator, w.substr(5));
    } else if (w.rfind("/MEXP=", 0) == 0) {
      const std::optional<uint16_t> n = WordValue(w.substr(6));
      rec.SetWord(area::FidoLimit, n ? *n : Config().record.Word(cfg::DefaultKeepNumber));
    }
  }
}

bool NewsgroupSkipped(const std::string& line) {
  // A blank first character also covers lines that began with a tab, because the caller has
  // already turned tabs into blanks. The DEFAULT test ignores case.
  return line.empty() || line[0] == ' ' || line[0] == '#' || UpperText(line.substr(0, 7)) == "DEFAULT";
}

}  // namespace

bool ImportNewsgroups(const std::string& file, GroupSet groups, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Unable to open " + file);
    return false;
  }
  ImportAreaIndex index(ImportAreaIndex::kUsenet);
  uint32_t created = 0, updated = 0;
  std::string line;
  for (uint32_t lineNr = 1; !view.Cancelled() && in.ReadLine(line); ++lineNr) {
    line = line.substr(0, kNewsgroupLine);
    for (char& c : line)
      if (c == '\t') c = ' ';
    if (NewsgroupSkipped(line)) continue;
    const std::vector<std::string> words = SplitWords(UpperText(line));
    const std::string& name = words[0];
    if (name.size() > area::UsenetName.max || !Printable(name)) {
      view.Message("Skipping " + LinePlace(file, lineNr) + ": not a valid newsgroup name");
      continue;
    }
    view.Status(name);
    AreaRecord rec;
    // An area already known by this Usenet name, whether from the database or from an earlier line
    // of this file, only gets its options applied; its groups stay as they are.
    if (uint16_t nr = index.Find(name); nr != kNilRecord) {
      AreaRead(nr, rec);
      NewsgroupOptions(words, rec);
      if (AreaWrite(nr, rec)) ++updated;
      continue;
    }
    rec = NewAreaRecord(Config().record);
    rec.SetText(area::UsenetName, name);
    rec.SetText(area::FidoName, name);
    rec.SetDword(area::Groups, groups);
    NewsgroupOptions(words, rec);
    const uint16_t nr = AreaAppend(rec);
    // A full area base ends the import, but the summary still reports what was done and true is
    // returned.
    if (nr == kNilRecord) {
      view.Message(DatabaseFullText(LinePlace(file, lineNr)));
      break;
    }
    // Recording the new area makes a later duplicate line update it instead of creating a second
    // area.
    index.Added(name, nr);
    ++created;
  }
  view.Summary("Created " + std::to_string(created) + " new areas and updated " + std::to_string(updated) + " areas.");
  return true;
}

bool ImportSystems(const std::string& file, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Unable to open " + file);
    return false;
  }
  std::string line;
  for (uint32_t lineNr = 1; !view.Cancelled() && in.ReadLine(line); ++lineNr) {
    // The name is the text up to the first blank, or the whole line when there is no blank; a
    // leading blank gives an empty name, and that line is skipped.
    const std::string name = line.substr(0, line.find(' '));
    if (name.empty()) continue;
    if (name.size() > user::UucpName.max || !Printable(name)) {
      view.Message("Skipping " + LinePlace(file, lineNr) + ": not a valid UUCP name");
      continue;
    }
    // Each accepted line appends a new UUCP user with compression on and no batch header.
    UserRecord rec = NewUserRecord(kUucpUser, Config().record);
    rec.SetText(user::UucpName, name);
    rec.SetByte(user::uucp::Compress, 1);
    rec.SetByte(user::uucp::AddBatchHeader, 0);
    if (UserAppend(rec) == kNilRecord) {
      view.Message(DatabaseFullText(LinePlace(file, lineNr)));
      break;
    }
  }
  return true;
}

namespace {

// The domain goes into the first free slot unless the user has it already; false when all
// six slots are taken by other domains.
bool AddDomain(UserRecord& rec, const std::string& domain) {
  // Example: the slots hold "a.org" and then empty ones. Adding "b.org" fills slot 2, while
  // "A.ORG" matches slot 1 and changes nothing.
  for (int i = 1; i <= user::kDomainAddresses; ++i) {
    const std::string held = rec.Text(user::DomainAddress(i));
    if (UpperText(held) == UpperText(domain)) return false;
    if (held.empty()) {
      rec.SetText(user::DomainAddress(i), domain);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ImportPaths(const std::string& file, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Unable to open " + file);
    return false;
  }
  std::string line;
  for (uint32_t lineNr = 1; !view.Cancelled() && in.ReadLine(line); ++lineNr) {
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    if (words.size() < 2 || words[0].size() > user::DomainAddress(1).max || !Printable(line)) {
      view.Message("Skipping " + LinePlace(file, lineNr) + ": expected a domain and a system name");
      continue;
    }
    const std::string system = UpperText(words[1]);
    UserRecord rec;
    // Every stored user is checked, so each non-deleted user with this system name gets the
    // domain; a record is written only when AddDomain placed it.
    for (uint32_t n = 1; n <= UserCount(); ++n) {
      if (!UserRead(n, rec) || rec.Byte(user::Deleted) || UpperText(rec.Text(user::UucpName)) != system) continue;
      if (AddDomain(rec, words[0])) UserWrite(n, rec);
    }
  }
  return true;
}

}  // namespace korv::confedit
