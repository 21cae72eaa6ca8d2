// UUCICO FEEDS import: per system, batch and compression options, then newsgroup patterns that
// subscribe ("comp.os") or unsubscribe ("!comp.os") the system's UUCP user.
#include "confedit/area_import.h"
#include "core/text.h"
#include "platform/textfile.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

// One area a pattern can match: the name in the form patterns are compared in, and the record
// number for Connect and Disconnect.
struct NamedArea {
  std::string name;  // UsenetName, trimmed and upper-cased
  uint16_t nr;
};

std::vector<NamedArea> CollectAreas() {
  std::vector<NamedArea> areas;
  AreaRecord rec;
  for (uint32_t n = 1; n <= AreaCount(); ++n)
    if (AreaRead(n, rec) && !rec.Byte(area::Deleted)) areas.push_back({UpperText(TrimRight(rec.Text(area::UsenetName))), uint16_t(n)});
  return areas;
}

// The in-use UUCP user with this name; NIL when none.
uint16_t UucpUser(const std::string& name) {
  UserRecord rec;
  // A linear scan over the user base. ImportFeeds passes an upper-cased name, which matches the
  // upper-cased stored name.
  for (uint32_t n = 1; n <= UserCount(); ++n)
    if (UserRead(n, rec) && !rec.Byte(user::Deleted) && rec.Byte(user::Type) == kUucpUser &&
        UpperText(TrimRight(rec.Text(user::UucpName))) == name)
      return uint16_t(n);
  return kNilRecord;
}

bool StripPrefix(std::string& s, std::string_view prefix) {
  // rfind at position 0 only tests whether s starts with prefix; nothing is stripped when it does
  // not.
  if (s.rfind(prefix, 0) != 0) return false;
  s.erase(0, prefix.size());
  return true;
}

std::string TrimLeft(const std::string& s) {
  // Only blanks are skipped, which is enough because ImportFeeds turns tabs into blanks first.
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// "/BATCH" (with a following "=") clears Compress; COMPRESS, one COMPnn and RAW set it.
void ApplyOptions(std::string& rest, uint16_t userNr) {
  UserRecord rec;
  UserRead(userNr, rec);
  // After "/BATCH" an optional "=" with blanks around it is removed, so "/BATCH = COMP16 X" leaves
  // "COMP16 X" for the checks below. Compress is cleared and written at once.
  if (StripPrefix(rest, "/BATCH")) {
    rest = TrimLeft(rest);
    if (StripPrefix(rest, "=")) rest = TrimLeft(rest);
    rec.SetByte(user::uucp::Compress, 0);
    UserWrite(userNr, rec);
  }
  // Each option is tested once, in this order, against the start of the text; at most one COMPnn
  // form is removed.
  bool compress = StripPrefix(rest, "COMPRESS");
  for (const char* comp : {"COMP16", "COMP15", "COMP14", "COMP13", "COMP12"})
    if (StripPrefix(rest, comp)) {
      compress = true;
      break;
    }
  // StripPrefix comes first so RAW is removed even when compress is already true.
  compress = StripPrefix(rest, "RAW") || compress;
  if (compress) {
    rec.SetByte(user::uucp::Compress, 1);
    UserWrite(userNr, rec);
  }
}

struct Pattern {
  std::string text;  // as written
  std::string prefix;
  bool unsubscribe = false, wildcard = false, exact = false;
};

Pattern ParsePattern(const std::string& written) {
  // Example: "!COMP.OS.*" sets unsubscribe, wildcard and exact, with prefix "COMP.OS".
  Pattern p{written, written};
  if (StripPrefix(p.prefix, "!")) p.unsubscribe = true;
  if (!p.prefix.empty() && p.prefix.back() == '*') p.wildcard = true, p.prefix.pop_back();
  if (!p.prefix.empty() && p.prefix.back() == '.') p.exact = true, p.prefix.pop_back();
  return p;
}

// With prefix COMP.OS, a plain pattern matches COMP.OS and every name starting with it. "COMP.OS."
// matches only COMP.OS, and "COMP.OS*" matches COMP.OS2 but not COMP.OS. "COMP.OS.*" matches
// COMP.OS.LINUX but neither COMP.OS nor COMP.OS2.
bool Matches(const Pattern& p, const std::string& name) {
  if (name.rfind(p.prefix, 0) != 0) return false;
  if (name.size() == p.prefix.size()) return !p.wildcard;
  // "comp.os.*" stays below "comp.os." and does not reach "comp.os2"
  if (p.wildcard && p.exact) return name[p.prefix.size()] == '.';
  return p.wildcard || !p.exact;
}

void ApplyPatterns(const std::string& rest, uint16_t userNr, const std::string& system,
                   const std::vector<NamedArea>& areas, ImportView& view) {
  std::string word;
  std::vector<std::string> patterns;
  // The appended blank flushes the last word; blanks and commas both separate patterns.
  for (char c : TrimRight(rest) + ' ') {
    if (c != ' ' && c != ',') word += c;
    else if (!word.empty()) patterns.push_back(std::move(word)), word.clear();
  }
  for (const std::string& written : patterns) {
    view.Status("           " + written);
    const Pattern p = ParsePattern(written);
    bool matched = false;
    for (const NamedArea& a : areas) {
      if (!Matches(p, a.name)) continue;
      matched = true;
      // Every matching area is changed, not just the first. Connect and Disconnect are called
      // directly, with no LinkBatch.
      p.unsubscribe ? Disconnect(a.nr, userNr) : Connect(a.nr, userNr);
    }
    // A pattern that matches no area is reported with the system's name.
    if (!matched) view.Message("Cannot match " + written + " for " + system);
  }
}

}  // namespace

bool ImportFeeds(const std::string& file, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Unable to open " + file);
    return false;
  }
  view.Status("Reading area names");
  const std::vector<NamedArea> areas = CollectAreas();
  uint16_t userNr = kNilRecord;
  std::string system, line;
  while (!view.Cancelled() && in.ReadLine(line)) {
    // Lines starting with '#' or '%' are skipped as comments.
    if (line.empty() || line[0] == '#' || line[0] == '%') continue;
    std::string rest;
    // A line starting in column one names a new system, ending at the first blank, '/' or tab. So
    // "FOO/BATCH" gives system FOO and rest "/BATCH". An indented line continues the previous
    // system.
    if (line[0] != ' ' && line[0] != '\t') {
      const size_t end = line.find_first_of(" /\t");
      system = UpperText(line.substr(0, end));
      rest = end == std::string::npos ? std::string() : line.substr(end);
      userNr = UucpUser(system);
      if (userNr == kNilRecord) view.Message("Cannot find UUCPName in UserBase: " + system);
      else view.Status(system);
    } else {
      rest = line;
    }
    // While the current system has no UUCP user, userNr stays kNilRecord, so its continuation
    // lines are skipped too.
    if (userNr == kNilRecord) continue;
    for (char& c : rest)
      if (c == '\t') c = ' ';
    // Upper-casing the rest lets options and patterns compare against the upper-cased area names.
    rest = TrimLeft(UpperText(rest));
    // Options are applied on each line, continuation lines included, before that line's patterns.
    ApplyOptions(rest, userNr);
    ApplyPatterns(rest, userNr, system, areas, view);
  }
  // False only when the file cannot be opened; unknown systems and unmatched patterns are reported
  // and passed over.
  return true;
}

}  // namespace korv::confedit
