// AREAS.BBS import: areas by tag, then the links of each line's relative node list.
#include "confedit/area_bases.h"
#include "confedit/area_import.h"
#include "confedit/link_batch.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/textfile.h"
#include "tdb/basetype.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "tdb/index.h"

namespace korv::confedit {

// Formats a place as file(line): LinePlace("AREAS.BBS", 7) gives "AREAS.BBS(7)". The Squish import
// uses it too.
std::string LinePlace(const std::string& file, uint32_t line) { return file + "(" + std::to_string(line) + ")"; }

namespace {

// A tag the databases can hold: no control characters, and not cut (two long tags would
// otherwise become one area).
std::string TagProblem(std::string_view tag) {
  // An empty result means the tag is accepted. The limit comes from the FidoName field, so longer
  // tags are refused instead of cut.
  if (tag.size() > area::FidoName.max) return "area tag longer than 60 characters";
  for (char c : tag)
    if (uint8_t(c) < 32 || c == 127) return "control character in the area tag";
  return "";
}

// A new area for the line's base entry, with its result-list label.
AreaRecord AreaFromBaseEntry(const std::string& entry, const std::string& tag, GroupSet groups, std::string& label) {
  // Both the Fido and the Usenet name start as the tag; the base entry, the line's first word,
  // then decides type and path.
  AreaRecord rec = NewAreaRecord(Config().record);
  rec.SetText(area::FidoName, tag);
  rec.SetText(area::UsenetName, tag);
  rec.SetDword(area::Groups, groups);
  label = "No msgbase:  ";
  // "P", in either case, means no message base, so the record keeps what NewAreaRecord set.
  if (UpperText(entry) == "P") return rec;
  // A leading digit sets AreaType 2 and keeps the whole entry as the path, leaving the label at
  // "No msgbase".
  if (entry[0] >= '0' && entry[0] <= '9') {
    rec.SetByte(area::AreaType, 2);
    rec.SetText(area::FidoPath, entry);
    return rec;
  }
  BaseType type = BaseType::Msg;
  std::string path = entry;
  // The marker character is removed from the path: "%ECHO/NET" becomes a Squish base at
  // "ECHO/NET", and "!X" a JAM base at "X". Anything else is a *.MSG path as written.
  if (entry[0] == '%') type = BaseType::Squish, path.erase(0, 1), label = "Squish base: ";
  else if (entry[0] == '!') type = BaseType::Jam, path.erase(0, 1), label = "JAM base:    ";
  else label = "*.MSG base:  ";
  rec.SetByte(area::FidoBaseType, StoredBaseType(type));
  rec.SetText(area::FidoPath, path);
  return rec;
}

void ConnectNodes(const std::vector<std::string>& words, uint16_t areaNr, LinkBatch& links, ImportView& view) {
  // A fresh RelativeNodes for each line, so no state in it carries over from the previous line.
  RelativeNodes nodes;
  const FtnAddress aka1 = ConfigAka(1);
  // Node words start at the third word, after the base entry and the tag.
  for (size_t i = 2; i < words.size(); ++i) {
    FtnAddress a = nodes.Next(words[i]);
    const std::string text = FtnAddrToStr(a);
    uint16_t userNr;
    if (!FindUserByAddress(a, userNr)) {
      // An address equal to the first AKA that has no user is passed over without a message.
      if (!FtnAddrEqual(a, aka1)) view.Line("  Node " + text + " is not in the UserBase", true);
    } else if (links.Connected(areaNr, userNr)) {
      view.Line("  Already connected: " + text);
    } else if (links.Connect(areaNr, userNr) == ChainResult::Done) {
      view.Line("  Connected " + text);
    } else {
      view.Line("  Could not connect " + text, true);
    }
  }
}

// What every line of one run shares.
struct Run {
  const std::string& file;
  GroupSet groups;
  ImportAreaIndex& index;
  LinkBatch& links;
  BaseOwners& bases;
  ImportView& view;
};

// One area line; false when the area base takes no more areas.
bool ImportLine(Run& run, uint32_t lineNr, const std::vector<std::string>& words) {
  ImportView& view = run.view;
  const std::string& tag = words[1];
  if (std::string problem = TagProblem(tag); !problem.empty()) {
    view.Line("Skipping " + LinePlace(run.file, lineNr) + ": " + problem, true);
    return true;
  }
  // A tag already in the index keeps its area and only gains links from this line.
  uint16_t areaNr = run.index.Find(tag);
  if (areaNr != kNilRecord) {
    view.Line("Exists:      " + tag);
  } else {
    std::string label;
    AreaRecord rec = AreaFromBaseEntry(words[0], tag, run.groups, label);
    // A refusal skips only this line; the import goes on.
    if (const std::string why = AreaBaseRefusal(run.bases, rec); !why.empty()) {
      view.Line("Skipping " + LinePlace(run.file, lineNr) + ": " + tag + ": " + why, true);
      return true;
    }
    areaNr = AreaAppend(rec);
    // kNilRecord from AreaAppend means the area base is full, and the false return stops the whole
    // import.
    if (areaNr == kNilRecord) {
      view.Line(DatabaseFullText(LinePlace(run.file, lineNr)), true);
      return false;
    }
    // The tag is indexed and its base claimed right after the append, so later lines see this
    // area.
    run.index.Added(tag, areaNr);
    AreaBaseClaim(run.bases, rec, areaNr);
    view.Line(label + tag);
  }
  ConnectNodes(words, areaNr, run.links, view);
  return true;
}

}  // namespace

bool ImportAreasBbs(const std::string& file, GroupSet groups, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Cannot open file " + file + " (error " + std::to_string(DosErrorFromErrno(errno)) + ")");
    return false;
  }
  // The user index must be loaded for lookups by address; FreeUserIndex releases it at the end.
  ReadUserBaseIndexTable();
  ImportAreaIndex index;
  LinkBatch links;
  BaseOwners bases = SystemBaseOwners();
  Run run{file, groups, index, links, bases, view};
  std::string line;
  // Line numbering in the loop therefore starts at 2.
  in.ReadLine(line);  // the origin line
  for (uint32_t lineNr = 2; !view.Cancelled() && in.ReadLine(line); ++lineNr) {
    if (in.LastLineCut()) view.Line("Line " + LinePlace(file, lineNr) + " is longer than 255 characters; cut", true);
    line = TrimRight(line);
    // Blank lines and lines starting with ';' are comments; lines with fewer than two words carry
    // no tag and are skipped too.
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> words = SplitWords(line);
    if (words.size() < 2) continue;
    if (!ImportLine(run, lineNr, words)) break;
  }
  if (in.Failed()) view.Line("Reading " + file + " failed; the import stopped there", true);
  // Links are batched while reading and written here in one go. A failure is reported, but the
  // import still returns true.
  if (!run.links.Flush()) view.Line("Some links could not be written to the user base", true);
  FreeUserIndex();
  view.Line("");
  view.Line("Import done. Scroll the list to see the results; Escape/Enter when done ");
  // True even after a stop on a full base or a read error; false only when the file could not be
  // opened.
  return true;
}

}  // namespace korv::confedit
