// Squish-style configuration import: ECHOAREA lines with their options and node lists.
#include "confedit/area_bases.h"
#include "confedit/area_import.h"
#include "confedit/link_batch.h"
#include "core/text.h"
#include "tdb/basetype.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "tdb/index.h"
#include "platform/textfile.h"

namespace korv::confedit {

namespace {

// The AKA slot holding the address; 0 when none does.
int AkaNumber(const FtnAddress& a) {
  // Returns the first used slot from 1 to kAkaSetAkas whose address matches; unused slots are not
  // compared.
  for (int i = 1; i <= kAkaSetAkas; ++i)
    if (ConfigAkaUsed(i) && FtnAddrEqual(ConfigAka(i), a)) return i;
  return 0;
}

// What option handlers need: the tag and line number for messages, plus the link batch and view
// shared with ImportSquishConfig. The tag refers into the line's words, so it is valid only while
// that line is handled.
struct LineContext {
  const std::string& tag;
  uint32_t lineNr;
  LinkBatch& links;
  ImportView& view;
};

// "-$" followed by letters: M + digits the limit, D + digits the age, S + digits ignored.
void SquishOption(std::string_view word, AreaRecord& rec, const LineContext& at) {
  // Any -$ word makes the area Squish, even when its letters fail to parse.
  rec.SetByte(area::FidoBaseType, StoredBaseType(BaseType::Squish));
  // Example: "-$M500D30" reads M with 500 as the limit, then D with 30 as the age. A letter other
  // than M, D or S, or one with no number WordValue accepts, reports the line and stops; values
  // set before it stay.
  for (size_t i = 2; i < word.size();) {
    const char letter = word[i++];
    size_t end = i;
    while (end < word.size() && word[end] >= '0' && word[end] <= '9') ++end;
    std::optional<uint16_t> n = WordValue(word.substr(i, end - i));
    i = end;
    if (letter == 'M' && n) rec.SetWord(area::FidoLimit, *n);
    else if (letter == 'D' && n) rec.SetWord(area::FidoAge, *n);
    else if (letter == 'S' && n) continue;
    else {
      at.view.Message("Unable to parse line " + std::to_string(at.lineNr) + " of Squish Config ");
      return;
    }
  }
}

void NodeWord(std::string_view word, RelativeNodes& nodes, uint16_t areaNr, const LineContext& at) {
  // Found nodes are batched for linking; unknown ones are reported with the tag.
  FtnAddress a = nodes.Next(word);
  uint16_t userNr;
  if (FindUserByAddress(a, userNr)) at.links.Connect(areaNr, userNr);
  else at.view.Message("Node [" + at.tag + "] \"" + FtnAddrToStr(a) + "\" not in UserBase");
}

// "-M500" sets the limit to 500; a number WordValue rejects is reported and leaves the limit as it
// was.
void LimitOption(std::string_view word, AreaRecord& rec, const LineContext& at) {
  if (std::optional<uint16_t> n = WordValue(word.substr(2))) rec.SetWord(area::FidoLimit, *n);
  else at.view.Message("Illegal number in maximum message " + std::string(word) + " in " + at.tag);
}

// "-D30" sets the age to 30, with the same handling of bad numbers.
void AgeOption(std::string_view word, AreaRecord& rec, const LineContext& at) {
  if (std::optional<uint16_t> n = WordValue(word.substr(2))) rec.SetWord(area::FidoAge, *n);
  else at.view.Message("Illegal number in maximum days " + std::string(word) + " in " + at.tag);
}

void AkaOption(std::string_view word, AreaRecord& rec, const LineContext& at) {
  // The address follows the two-character option, so word.substr(2) is the address text.
  const int aka = AkaNumber(FtnStrToAddr(word.substr(2)));
  AkaSet akas = rec.SeenByAkas();
  // -P makes the AKA the origin and the only seen-by AKA, while -+ adds one more seen-by AKA. An
  // address that is no used AKA is reported and leaves the record unchanged.
  if (word[1] == 'P') {
    if (aka == 0) return at.view.Message("Unknown alternate primary adres " + std::string(word.substr(2)) + " in " + at.tag);
    rec.SetByte(area::OriginAka, uint8_t(aka));
    AkaSetOnly(akas, aka);
  } else {
    if (aka == 0) return at.view.Message("Unknown extra Seen-By adres " + std::string(word.substr(2)) + " in " + at.tag);
    AkaSetAdd(akas, aka);
  }
  rec.SetSeenByAkas(akas);
}

// One handler per base type, so the table can hold a plain function pointer for each.
template <BaseType type>
void TypeOption(std::string_view, AreaRecord& rec, const LineContext&) {
  rec.SetByte(area::FidoBaseType, StoredBaseType(type));
}

// -S and -X are recognised so they are not taken for node addresses; they change nothing.
void IgnoredOption(std::string_view, AreaRecord&, const LineContext&) {}

struct Option {
  std::string_view word;
  bool prefix;  // the word starts with it (and carries a value)
  void (*apply)(std::string_view word, AreaRecord& rec, const LineContext& at);
};
// First match wins. Prefix entries take any word that starts with them, and the rest must equal
// the word. So "-F" sets a *.MSG base, but "-FX" is no option and is read as a node.
constexpr Option kOptions[] = {
    {"-$", true, SquishOption},        {"-F", false, TypeOption<BaseType::Msg>}, {"-J", false, TypeOption<BaseType::Jam>},
    {"-0", false, TypeOption<BaseType::None>},      {"-S", false, IgnoredOption},     {"-X", false, IgnoredOption},
    {"-P", true, AkaOption},           {"-+", true, AkaOption},          {"-M", true, LimitOption},
    {"-D", true, AgeOption},
};

// The option a word of an ECHOAREA line is; null for a node.
const Option* FindOption(std::string_view word) {
  for (const Option& o : kOptions)
    if (o.prefix ? word.starts_with(o.word) : word == o.word) return &o;
  return nullptr;
}

// The options of a line (words from the fourth on) set in the new area before it is added.
void ApplyOptions(const std::vector<std::string>& words, AreaRecord& rec, const LineContext& at) {
  // Words 0 to 2 are ECHOAREA, the tag and the path. Options are upper-cased first, so "-p" and
  // "-P" act alike.
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string w = UpperText(words[i]);
    if (const Option* o = FindOption(w)) o->apply(w, rec, at);
  }
}

// The nodes of a line linked to the area once it is added.
void ConnectNodes(const std::vector<std::string>& words, uint16_t areaNr, const LineContext& at) {
  // A fresh RelativeNodes for each line. Option words are skipped here because ApplyOptions
  // already used them.
  RelativeNodes nodes;
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string w = UpperText(words[i]);
    if (!FindOption(w)) NodeWord(w, nodes, areaNr, at);
  }
}

}  // namespace

bool ImportSquishConfig(const std::string& file, GroupSet groups, ImportView& view) {
  TextFileReader in;
  if (!in.Open(file)) {
    view.Message("Cannot open file " + file);
    return false;
  }
  // The user index serves FindUserByAddress and is freed before returning.
  ReadUserBaseIndexTable();
  ImportAreaIndex index;
  LinkBatch links;
  BaseOwners bases = SystemBaseOwners();
  uint32_t skipped = 0;
  std::string line;
  for (uint32_t lineNr = 1; !view.Cancelled() && in.ReadLine(line); ++lineNr) {
    std::vector<std::string> words = SplitWords(line);
    // The keyword matches in any case; every other line is passed over.
    if (words.empty() || UpperText(words[0]) != "ECHOAREA") continue;
    if (words.size() < 3) {
      view.Message("Skipping invalid line " + std::to_string(lineNr));
      continue;
    }
    const std::string& tag = words[1];
    if (tag.size() > area::FidoName.max) {
      view.Message("Skipping line " + LinePlace(file, lineNr) + ": area tag longer than 60 characters");
      continue;
    }
    // Each new area is passed to index.Added, so a tag repeated later in the file lands here and
    // counts as skipped too.
    if (index.Find(tag) != kNilRecord) {
      ++skipped;
      continue;
    }
    // The path is the third word and the base starts as *.MSG; ApplyOptions may change the type
    // and limits.
    AreaRecord rec = NewAreaRecord(Config().record);
    rec.SetText(area::FidoName, tag);
    rec.SetText(area::UsenetName, tag);
    rec.SetText(area::FidoPath, words[2]);
    rec.SetByte(area::FidoBaseType, StoredBaseType(BaseType::Msg));
    rec.SetDword(area::Groups, groups);
    const LineContext at{tag, lineNr, links, view};
    ApplyOptions(words, rec, at);
    // The refusal check runs after the options so it sees the final base type.
    if (const std::string why = AreaBaseRefusal(bases, rec); !why.empty()) {
      view.Message("Skipping line " + LinePlace(file, lineNr) + ": " + tag + ": " + why);
      continue;
    }
    const uint16_t areaNr = AreaAppend(rec);
    // A full area base stops the loop; areas already added stay.
    if (areaNr == kNilRecord) {
      view.Message(DatabaseFullText(LinePlace(file, lineNr)));
      break;
    }
    index.Added(tag, areaNr);
    AreaBaseClaim(bases, rec, areaNr);
    // Nodes are linked only after the append, since they need the new area number.
    ConnectNodes(words, areaNr, at);
  }
  if (in.Failed()) view.Message("Reading " + file + " failed; the import stopped there");
  if (!links.Flush()) view.Message("Some links could not be written to the user base");
  FreeUserIndex();
  if (skipped) view.Message(std::to_string(skipped) + " areas already existed and were left as they were");
  // True once the file opened, even after a stop on a full base or a read error.
  return true;
}

}  // namespace korv::confedit
