/*
 * Turns the UTF-8 help source into the binary help file the viewer reads. HelpCompile makes one
 * Compiler, whose Run passes each source line to Take. Take sorts a line into a comment, a
 * directive (.topic or .link) or a text line; text lines are converted to CP437 and added to the
 * last topic. Finish checks each topic when the next .topic starts and once more at the end. Build
 * then writes the label, the signature, an index of number/offset entries ended by a zero entry,
 * and one length-prefixed block per topic. Errors are collected without stopping, and the file
 * bytes are returned only when there are none.
 */
#include "tools/helpcompile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "ui/fieldcheck.h"
#include "ui/helpfile.h"
#include "ui/helptext.h"
#include "ui/keys.h"
#include "core/text.h"

namespace korv {

namespace {

// What fits between the title line and the key-help bar of an 80 x 25 screen, with the frame
// and a blank column on either side.
constexpr int kMaxLines = 19;
// The limit applies to what HelpVisibleLength reports; the raw byte count is capped separately by
// kMaxText.
constexpr int kMaxVisible = 72;
// The viewer takes ten links, the first of them its own F1 to the index.
constexpr size_t kMaxLinks = 10;

// Written first in the file; the assert stops a build whose label length differs from what
// helpfile expects.
constexpr std::string_view kLabel = "Korvane help file";
static_assert(kLabel.size() == helpfile::kLabelSize);

// A .link as written: the target stays text until Block resolves it, after every topic is known,
// so links may point forward.
struct PendingLink {
  uint8_t key;
  std::string target;
  int sourceLine;
};

struct Topic {
  uint16_t number = 0;
  int sourceLine = 0;
  std::vector<std::string> lines;  // CP437
  std::vector<PendingLink> links;
};

struct NamedKey {
  std::string_view name;
  uint8_t code;
};
constexpr NamedKey kKeys[] = {
    {"Enter", key::kEnter}, {"Tab", key::kTab},   {"PgUp", key::kPgUp}, {"PgDn", key::kPgDn},
    {"Home", key::kHome},   {"End", key::kEnd},   {"Ins", key::kIns},   {"Del", key::kDel},
    {"Left", key::kLeft},   {"Right", key::kRight}, {"Up", key::kUp},   {"Down", key::kDown},
    {"Backspace", key::kBackspace},
};

// Tried in order. One printable ASCII character (33-126) maps to kCharacterKey plus its upper
// case, so "m" and "M" give the same byte. Then the key names, compared case-blind. Then F2-F12:
// "F5" reads n = 5 and gives kF1 + 4. F1 falls outside NumberRead's 2-12 range, so it is rejected.
std::optional<uint8_t> KeyByte(std::string_view name) {
  if (name.size() == 1 && static_cast<uint8_t>(name[0]) > 32 && static_cast<uint8_t>(name[0]) < 127)
    return static_cast<uint8_t>(helpfile::kCharacterKey + UpperChar(name[0]));
  for (const NamedKey& k : kKeys)
    if (UpperText(name) == UpperText(k.name)) return k.code;
  int64_t n = 0;
  if (name.size() >= 2 && UpperChar(name[0]) == 'F' && NumberRead(name.substr(1), 2, 12, n))
    return static_cast<uint8_t>(key::kF1 + n - 1);
  return std::nullopt;
}

// One UTF-8 character from the front of text; nullopt for a broken sequence.
std::optional<char32_t> NextUtf8(std::string_view& text) {
  // Caller guarantees text is not empty. The lead byte sets the count of continuation bytes, and
  // 0x3F >> extra keeps its payload bits. For C3 A9, extra is 1, ch starts at 0x03, and (0x03 <<
  // 6) | 0x29 gives 0xE9. Text is consumed only on success.
  uint8_t lead = static_cast<uint8_t>(text[0]);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || text.size() < static_cast<size_t>(extra) + 1) return std::nullopt;
  char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    uint8_t next = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
  }
  text.remove_prefix(static_cast<size_t>(extra) + 1);
  return ch;
}

// Little-endian: low byte first.
void AppendWord(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Two words, the low half first.
void AppendDword(std::string& out, uint32_t v) {
  AppendWord(out, v & 0xFFFF);
  AppendWord(out, v >> 16);
}

class Compiler {
 public:
  explicit Compiler(std::string_view name) : name_(name) {}

  // getline splits on newlines, and a trailing carriage return is dropped so CRLF sources read the
  // same. Build runs even after errors so it can still report a missing index and unresolved
  // links.
  HelpCompileResult Run(std::string_view source) {
    std::istringstream in{std::string(source)};
    std::string line;
    while (std::getline(in, line)) {
      ++lineNo_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Take(line);
    }
    Finish();
    HelpCompileResult result;
    std::string file = Build();
    result.errors = errors_;
    if (errors_.empty()) result.file = file;
    return result;
  }

 private:
  void Error(int line, const std::string& what) {
    errors_.push_back(std::string(name_) + ":" + std::to_string(line) + ": " + what);
  }

  // A line starting with ";" is skipped and one starting with "." is a directive. Before the first
  // topic only blank lines are allowed. A leading backslash is removed before the text is
  // converted.
  void Take(const std::string& line) {
    if (line.starts_with(";")) return;
    if (line.starts_with(".")) return Directive(line);
    if (topics_.empty()) {
      if (!Trim(line).empty()) Error(lineNo_, "text before the first .topic");
      return;
    }
    TextLine(line.starts_with("\\") ? line.substr(1) : line);
  }

  // Reads at most three words, so a missing name or target arrives empty; any fourth word is an
  // error.
  void Directive(const std::string& line) {
    std::istringstream words(line);
    std::string word, first, second, rest;
    words >> word >> first >> second;
    std::getline(words, rest);
    if (!Trim(rest).empty()) return Error(lineNo_, "too many words");
    if (word == ".topic") return NewTopic(first, second);
    if (word == ".link") return NewLink(first, second);
    Error(lineNo_, "unknown directive " + word);
  }

  // The previous topic is checked before the new one is pushed. Duplicate numbers and names are
  // reported but still recorded, and the later definition replaces the map entry.
  void NewTopic(const std::string& number, const std::string& name) {
    Finish();
    int64_t n = 0;
    if (!NumberRead(number, 1, 65535, n)) return Error(lineNo_, "topic number 1-65535 expected");
    if (numbers_.count(static_cast<uint16_t>(n))) Error(lineNo_, "topic " + number + " defined twice");
    if (!name.empty() && names_.count(name)) Error(lineNo_, "topic name " + name + " defined twice");
    numbers_[static_cast<uint16_t>(n)] = lineNo_;
    if (!name.empty()) names_[name] = static_cast<uint16_t>(n);
    topics_.push_back({static_cast<uint16_t>(n), lineNo_, {}, {}});
  }

  void NewLink(const std::string& keyName, const std::string& target) {
    if (topics_.empty()) return Error(lineNo_, ".link outside a topic");
    std::optional<uint8_t> key = KeyByte(keyName);
    if (!key || target.empty()) return Error(lineNo_, "a key and a topic expected, as in \".link M menus\"");
    topics_.back().links.push_back({*key, target, lineNo_});
  }

  // Stops at the first bad character with a single error and does not store the line. A code of 0
  // or less means CP437 has no match. An overlong line is reported but still stored, so later
  // checks go on.
  void TextLine(std::string_view utf8) {
    std::string cp437;
    while (!utf8.empty()) {
      std::optional<char32_t> ch = NextUtf8(utf8);
      if (!ch || *ch < 0x20 || *ch == 0x7F) return Error(lineNo_, "a control character or broken UTF-8");
      int code = UnicodeToCp437(*ch);
      if (code <= 0) return Error(lineNo_, "a character the PC character set lacks");
      cp437.push_back(static_cast<char>(code));
    }
    if (HelpVisibleLength(cp437) > kMaxVisible || cp437.size() > kMaxText)
      Error(lineNo_, "line longer than " + std::to_string(kMaxVisible) + " characters");
    topics_.back().lines.push_back(cp437);
  }

  // Checks the topic just ended.
  void Finish() {
    // finished_ counts the topics already checked. After a .topic with a bad number, which pushes
    // nothing, the next .topic finds the same count and does not check the last topic twice.
    if (topics_.empty() || finished_ == topics_.size()) return;
    finished_ = topics_.size();
    Topic& t = topics_.back();
    while (!t.lines.empty() && Trim(t.lines.back()).empty()) t.lines.pop_back();
    if (static_cast<int>(t.lines.size()) > kMaxLines)
      Error(t.sourceLine, "more than " + std::to_string(kMaxLines) + " lines");
    // The viewer keeps one link slot for F1 to the index. The index topic may therefore use all
    // ten, and every other topic only nine.
    size_t room = kMaxLinks - (t.number == helpfile::kIndexTopic ? 0 : 1);
    if (t.links.size() > room) Error(t.sourceLine, "more than " + std::to_string(room) + " links");
  }

  // A number is tried first, and it must be a defined topic. Otherwise the text is looked up as a
  // name. An unknown target is reported, and Block writes 0 for it.
  std::optional<uint16_t> Target(const PendingLink& link) {
    int64_t n = 0;
    if (NumberRead(link.target, 1, 65535, n) && numbers_.count(static_cast<uint16_t>(n)))
      return static_cast<uint16_t>(n);
    auto named = names_.find(link.target);
    if (named != names_.end()) return named->second;
    Error(link.sourceLine, "no topic " + link.target);
    return std::nullopt;
  }

  // Each line item is kItemLine, a length byte and the CP437 bytes. Each link item is kItemLink,
  // the key byte and a 16-bit topic. The block starts with a 16-bit count of its item bytes.
  std::string Block(const Topic& t) {
    std::string items;
    for (const std::string& line : t.lines) {
      items.push_back(static_cast<char>(helpfile::kItemLine));
      items.push_back(static_cast<char>(line.size()));
      items += line;
    }
    for (const PendingLink& link : t.links) {
      std::optional<uint16_t> target = Target(link);
      items.push_back(static_cast<char>(helpfile::kItemLink));
      items.push_back(static_cast<char>(link.key));
      AppendWord(items, target.value_or(0));
    }
    std::string block;
    AppendWord(block, static_cast<uint32_t>(items.size()));
    return block + items;
  }

  std::string Build() {
    if (!numbers_.count(helpfile::kIndexTopic))
      Error(lineNo_, "no index topic " + std::to_string(helpfile::kIndexTopic));
    std::string index, body;
    // The first block follows the index, which has one entry per topic plus the zero terminator.
    // With three topics that is four entries, so the first block starts at kIndexOffset + 4 ×
    // kIndexEntrySize. Topics keep their source order.
    uint32_t start = helpfile::kIndexOffset + helpfile::kIndexEntrySize * static_cast<uint32_t>(topics_.size() + 1);
    for (const Topic& t : topics_) {
      AppendWord(index, t.number);
      AppendDword(index, start + static_cast<uint32_t>(body.size()));
      body += Block(t);
    }
    AppendWord(index, 0);
    AppendDword(index, 0);
    return std::string(kLabel) + std::string(helpfile::kSignature) + index + body;
  }

  // A view of the caller's sourceName, which outlives the Compiler inside HelpCompile.
  std::string_view name_;
  int lineNo_ = 0;
  std::vector<Topic> topics_;
  size_t finished_ = 0;
  // Maps each defined topic number to the line that last defined it.
  std::map<uint16_t, int> numbers_;
  std::map<std::string, uint16_t> names_;
  std::vector<std::string> errors_;
};

}  // namespace

HelpCompileResult HelpCompile(std::string_view source, std::string_view sourceName) {
  return Compiler(sourceName).Run(source);
}

}  // namespace korv
