/*
 * Parses the UTF-8 setup text into sections of key/value entries held as CP437, and formats
 * values, entries and section lines back into that text. SetupRead walks the lines with LineReader
 * and passes section lines to ReadHeader and field lines to ReadEntry. Both split their values
 * with ValueReader, which turns each UTF-8 character into its CP437 byte. Parsing stops at the
 * first problem and leaves its line number and reason in SetupProblem. SetupToken and the writers
 * built on it go the other way, quoting only values that the reader would split or refuse as bare.
 */
#include "confedit/setup_text.h"

#include <cctype>
#include <cstdio>

#include "platform/cp437.h"

namespace korv::confedit {

namespace {

// Reads the values of one line: blanks and commas separate them.
class ValueReader {
 public:
  explicit ValueReader(std::string_view text) : text_(text) {}

  // False with the reason when the text is no list of values.
  bool ReadAll(std::vector<std::string>& values, std::string& problem) {
    // Each pass skips separators, then reads one value starting at at_; a leading quote selects
    // the quoted form. `a, "b c"` gives a and b c, and empty or separator-only text gives no
    // values and true.
    for (Skip(); at_ < text_.size(); Skip()) {
      std::string value;
      if (!(text_[at_] == '"' ? Quoted(value, problem) : Bare(value, problem))) return false;
      values.push_back(std::move(value));
    }
    return true;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == ',')) ++at_;
  }
  bool Bare(std::string& value, std::string& problem) {
    while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != ',') {
      // A quote is allowed only as the first character of a value, so a"b is refused instead of
      // being read as text.
      if (text_[at_] == '"') return Fail(problem, "a quote inside a value; put the whole value in quotes");
      if (!Character(value, problem)) return false;
    }
    return true;
  }
  bool Quoted(std::string& value, std::string& problem) {
    for (++at_; at_ < text_.size(); ) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        // The closing quote must also end the value, so "a"b fails here instead of joining b onto
        // it.
        return at_ == text_.size() || text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == ','
                   ? true
                   : Fail(problem, "no blank or comma after a quoted value");
      }
      if (c != '\\') {
        if (!Character(value, problem)) return false;
      } else if (!Escape(value, problem)) {
        return false;
      }
    }
    return Fail(problem, "a quoted value without its closing quote");
  }
  bool Escape(std::string& value, std::string& problem) {
    if (at_ + 1 < text_.size() && (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\')) {
      value += text_[at_ + 1];
      at_ += 2;
      return true;
    }
    const auto hex = [](char c) { return std::isxdigit(uint8_t(c)) != 0; };
    // \xNN needs two hex digits and adds that byte directly as CP437, without UTF-8 decoding, so
    // \x1B adds byte 27.
    if (at_ + 3 < text_.size() && text_[at_ + 1] == 'x' && hex(text_[at_ + 2]) && hex(text_[at_ + 3])) {
      value += char(std::stoi(std::string(text_.substr(at_ + 2, 2)), nullptr, 16));
      at_ += 4;
      return true;
    }
    return Fail(problem, "an escape other than \\\", \\\\ or \\xNN");
  }
  // One UTF-8 character, as its CP437 byte.
  bool Character(std::string& value, std::string& problem) {
    const uint8_t lead = uint8_t(text_[at_]);
    // The lead byte gives the number of continuation bytes: 0 for ASCII, 1 for 110xxxxx, 2 for
    // 1110xxxx and 3 for 11110xxx. A lone continuation byte, or any byte of 0xF8 or above, gives
    // -1.
    const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || at_ + size_t(more) >= text_.size()) return Fail(problem, "text that is not UTF-8");
    // 0x3F >> more keeps the lead byte's 5, 4 or 3 payload bits. For C3 A9 this gives 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t ch = more == 0 ? lead : char32_t(lead & (0x3F >> more));
    for (int i = 1; i <= more; ++i) {
      const uint8_t next = uint8_t(text_[at_ + size_t(i)]);
      if ((next & 0xC0) != 0x80) return Fail(problem, "text that is not UTF-8");
      ch = (ch << 6) | (next & 0x3F);
    }
    // ASCII keeps its byte; anything else goes through UnicodeToCp437, where a negative result
    // means there is no CP437 byte, and at_ stays on the lead byte when this fails.
    const int code = lead < 0x80 ? lead : UnicodeToCp437(ch);
    if (code < 0) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "the character U+%04X has no PC (CP437) code", unsigned(ch));
      return Fail(problem, buf);
    }
    value += char(code);
    at_ += size_t(more) + 1;
    return true;
  }
  bool Fail(std::string& problem, std::string text) {
    problem = std::move(text);
    return false;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Removes leading blanks and tabs, and trailing blanks, tabs and a carriage return, so CRLF text
// reads the same as LF text.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool KeyCharacter(char c) {
  return std::isalnum(uint8_t(c)) || c == '_' || c == '.' || c == '[' || c == ']';
}

// The caller has already seen the leading '['. The inner text is split like values: the first word
// is the kind and the rest are names. "[area FOO delete]" gives kind area, names {FOO} and remove
// set, while "[area delete]" keeps delete as the name.
bool ReadHeader(std::string_view line, SetupSection& section, std::string& problem) {
  if (line.back() != ']') {
    problem = "a section line ends in \"]\"";
    return false;
  }
  std::vector<std::string> words;
  if (!ValueReader(line.substr(1, line.size() - 2)).ReadAll(words, problem)) return false;
  if (words.empty()) {
    problem = "a section line names its kind";
    return false;
  }
  section.kind = words.front();
  section.names.assign(words.begin() + 1, words.end());
  if (section.names.size() == 2 && section.names.back() == "delete") {
    section.remove = true;
    section.names.pop_back();
  }
  return true;
}

bool ReadEntry(std::string_view line, SetupEntry& entry, std::string& problem) {
  const size_t eq = line.find('=');
  // The key is the text before the first '=', so any later '=' belongs to the values. A line with
  // no '=', an empty key, or a key character other than a letter, digit, _ . [ ] is refused.
  const std::string_view key = Trimmed(line.substr(0, eq == std::string_view::npos ? line.size() : eq));
  bool keyOk = eq != std::string_view::npos && !key.empty();
  for (char c : key) keyOk = keyOk && KeyCharacter(c);
  if (!keyOk) {
    problem = "a line is a section \"[...]\", a comment \"# ...\" or \"Field = value\"";
    return false;
  }
  entry.key = std::string(key);
  return ValueReader(line.substr(eq + 1)).ReadAll(entry.values, problem);
}

struct LineReader {
  std::string_view text;
  size_t at = 0;
  int number = 0;
  // Returns each line without its '\n' and numbers the lines from 1. A last line with no newline
  // is still returned, and text ending in '\n' gives no empty last line.
  bool Next(std::string_view& line) {
    if (at >= text.size()) return false;
    const size_t eol = text.find('\n', at);
    line = text.substr(at, (eol == std::string_view::npos ? text.size() : eol) - at);
    at = eol == std::string_view::npos ? text.size() : eol + 1;
    ++number;
    return true;
  }
};

}  // namespace

bool SetupRead(std::string_view utf8, std::vector<SetupSection>& sections, SetupProblem& problem) {
  LineReader lines{utf8};
  std::string_view raw;
  if (!lines.Next(raw) || Trimmed(raw) != kSetupFirstLine) {
    problem = {1, std::string("this is no setup text: its first line is not \"") + kSetupFirstLine + "\""};
    return false;
  }
  bool ended = false;
  while (lines.Next(raw)) {
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // The line number is set before any check so that every problem below reports this line; blank
    // and comment lines, even after [end], never raise one.
    problem.line = lines.number;
    if (ended) return problem.text = "text after " + std::string(kSetupEnd), false;
    if (line == kSetupEnd) {
      ended = true;
      continue;
    }
    if (line.front() == '[') {
      sections.push_back({lines.number, {}, {}, false, {}});
      if (!ReadHeader(line, sections.back(), problem.text)) return false;
      continue;
    }
    if (sections.empty()) return problem.text = "a field before the first section", false;
    sections.back().entries.push_back({lines.number, {}, {}});
    if (!ReadEntry(line, sections.back().entries.back(), problem.text)) return false;
  }
  if (ended) return true;
  // Without [end], the problem names the last line read, which may be a comment.
  problem = {lines.number, std::string("the text ends without ") + kSetupEnd + "; it may be cut short"};
  return false;
}

std::string SetupToken(std::string_view cp437) {
  // A value is bare only when it is non-empty and every byte is above space and is not DEL, a
  // quote or a comma. High CP437 bytes and backslashes stay bare, because only quoted values have
  // escapes, and an empty value becomes "".
  bool bare = !cp437.empty();
  for (unsigned char c : cp437) bare = bare && c > ' ' && c != 127 && c != '"' && c != ',';
  if (bare) return Cp437ToUtf8(cp437);
  std::string out = "\"";
  for (unsigned char c : cp437) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < ' ' || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
  }
  return out + "\"";
}

std::string SetupTokens(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ", ") + SetupToken(v);
  return out;
}

std::string SetupLine(std::string_view key, const std::vector<std::string>& values) {
  return std::string(key) + " =" + (values.empty() ? "" : " " + SetupTokens(values)) + "\n";
}

std::string SetupHeader(std::string_view kind, const std::vector<std::string>& names, bool remove) {
  std::string out = "[" + std::string(kind);
  for (const std::string& n : names) out += " " + SetupToken(n);
  return out + (remove ? " delete]\n" : "]\n");
}

}  // namespace korv::confedit
