/*
 * Finds, at a body line, either a uuencoded or xxencoded block starting with a "begin " line, or a
 * MIME part whose Content-Type is APPLICATION/, IMAGE/ or BASE64, and decodes its lines into a new
 * file in the decode directory. Each DecodeMIME call makes a Block over the body and the caller's
 * cursor. Run picks the path, which leads through the header readers to UuXx or Base64. Decoded
 * bytes gather in a growing buffer that Flush writes out. The open file and its names live in
 * g_dec. Complete closes a finished file and builds the report line, while any error makes Discard
 * close and remove the file.
 */
#include "routing/decode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "core/failure.h"
#include "core/filenames.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "routing/decode_alphabet.h"
#include "routing/template.h"
#include "runtime/ftnserial.h"

namespace korv {

namespace {

// State shared by every Block. When no file is open, fd is -1 and outPath is empty. mailName is
// the name as the mail gave it.
struct DecoderState {
  bool on = false;
  std::string directory;
  bool base64 = false;
  std::string mailName;
  std::string outPath;
  int fd = -1;
};
DecoderState g_dec;

bool StartsUpper(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && UpperText(line.substr(0, prefix.size())) == prefix;
}

std::string WithoutCr(std::string_view s) {
  while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return std::string(s);
}

// A begin line has a three-character mode and a blank after "begin ", with the name from column
// 10, as in "begin 644 X.ZIP". The name needs at least one character.
bool IsBeginLine(std::string_view line) { return line.size() > 10 && line[9] == ' ' && line.starts_with("begin "); }
bool IsContinuation(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// One call of DecodeMIME: the lines it takes, and how it ends.
class Block {
 public:
  // start_ keeps the first line's index so that an error can put the cursor back just after it.
  Block(const LineList& body, size_t& cursor) : body_(body), cursor_(cursor), start_(cursor) {}

  bool Run(std::string& line);

 private:
  enum Result { kPlain, kDone, kError };
  Result FromUuHeader(const std::string& first);
  Result FromContentType(const std::string& first);
  Result PartHeaders();
  Result XUuencode();
  Result UuXx(bool detect);
  Result UuXxEnd();
  Result Base64();
  bool Next(std::string_view& l);
  bool ReadParameters(std::string_view text);
  bool CreateOutput(const std::string& name);
  bool Flush();
  uint8_t* Room(size_t n);
  Result Complete();
  void Discard();

  const LineList& body_;
  size_t& cursor_;
  size_t start_;
  Alphabet alphabet_ = kUu;
  std::string report_;
  // Decoded bytes not yet written, the first used_ of them. Never cleared: a small attachment
  // touches only the pages it fills.
  std::unique_ptr<uint8_t[]> out_;
  size_t capacity_ = 0, used_ = 0;
};

constexpr size_t kAhead = 8;

// The next line, without its CR; it stays valid as long as the body does.
bool Block::Next(std::string_view& l) {
  if (cursor_ >= body_.Count()) {
    LogTimed("Unexpected end of (multi part?) message");
    return false;
  }
  // A body's lines lie apart in memory: asking for one a few lines ahead keeps a long block
  // from waiting on each line in turn.
  if (cursor_ + kAhead < body_.Count()) __builtin_prefetch(body_[cursor_ + kAhead].data());
  l = body_[cursor_++];
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return true;
}

bool Block::CreateOutput(const std::string& name) {
  g_dec.mailName = name.substr(0, 40);
  const std::string dosName = DosNameMake(name);
  std::string chosen = g_dec.directory + dosName;
  // With no DOS name, the retry loop, which runs only on EEXIST, is skipped, and the report gets
  // this errno.
  errno = ENOENT;  // a name that leaves nothing
  int fd = dosName.empty() ? -1 : DosNameCreate(g_dec.directory, dosName, chosen);
  const size_t dot = dosName.find('.');
  const std::string ext = dot == std::string::npos ? "" : dosName.substr(dot);
  // While the made name is taken, up to 100 serial names with the same extension are tried. Each
  // is created exclusively, so an existing file is never replaced, and any other error stops the
  // loop.
  for (int tries = 0; fd < 0 && errno == EEXIST && tries < 100; ++tries) {
    chosen = g_dec.directory + UpperText(FtnNextSerial()) + ext;
    fd = CreateFile(chosen, CreateMode::Exclusive);
  }
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[Decode] Cannot create " + chosen);
    g_dec.outPath.clear();
    return false;
  }
  g_dec.fd = fd;
  g_dec.outPath = chosen;
  // When the stored name matches the mail's name in upper case, mailName is dropped, so the report
  // names the file only once.
  if (chosen == g_dec.directory + UpperText(g_dec.mailName)) g_dec.mailName.clear();
  return true;
}

// Room for n more decoded bytes. The buffer grows from 64 KB up to a piece of 1 MB, so a small
// attachment takes little memory; a full piece is written out first. Null when that fails.
uint8_t* Block::Room(size_t n) {
  constexpr size_t kFirst = 64 << 10, kPiece = 1 << 20;
  // With no buffer yet, a request grows it to 64 KB. After that each growth at least doubles it:
  // 128 KB, and so on up to 1 MB. From then on a full buffer is written out and reused instead of
  // grown.
  if (used_ + n <= capacity_) return out_.get() + used_;
  if (capacity_ >= kPiece && !Flush()) return nullptr;
  if (used_ + n > capacity_) {
    const size_t grown = std::max({used_ + n, 2 * capacity_, kFirst});
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(grown);
    if (used_) std::memcpy(bigger.get(), out_.get(), used_);
    out_ = std::move(bigger);
    capacity_ = grown;
  }
  return out_.get() + used_;
}

// Decoded bytes are gathered and written in large pieces.
bool Block::Flush() {
  // used_ goes to zero even when the write fails, so those bytes are dropped.
  const bool ok = used_ == 0 || WriteAll(g_dec.fd, out_.get(), used_);
  used_ = 0;
  if (!ok) ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[Decode] Cannot write " + g_dec.outPath);
  return ok;
}

void Block::Discard() {
  if (g_dec.fd >= 0) close(g_dec.fd);
  g_dec.fd = -1;
  // An empty outPath means no file was created, so nothing is removed.
  if (!g_dec.outPath.empty() && !RemoveFile(g_dec.outPath))
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "Error deleting " + g_dec.outPath);
  g_dec.outPath.clear();
}

Block::Result Block::Complete() {
  if (!Flush()) return kError;
  close(g_dec.fd);
  g_dec.fd = -1;
  const std::string stored = g_dec.outPath.substr(g_dec.directory.size());
  const std::string named = g_dec.mailName.empty() ? stored : g_dec.mailName + " " + LanguageLineWith(204, {stored});
  const std::string text = LanguageLineWith(203, {named});
  LogTimed(text);
  report_ = "*** " + text + "\r\r";
  g_dec.outPath.clear();
  return kDone;
}

// "name" or "filename", "=", a double-quoted name; only while no file has been made.
bool Block::ReadParameters(std::string_view text) {
  size_t start = 0;
  // Parameters are read only until a file is made. With "name=\"A.TXT\"; filename=\"B.TXT\"", only
  // A.TXT is created.
  while (start <= text.size() && g_dec.fd < 0) {
    const size_t semi = text.find(';', start);
    std::string p(text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    for (char& c : p)
      if (c == '\t') c = ' ';
    p = TrimLeft(p);
    const size_t key = StartsUpper(p, "FILENAME") ? 8 : StartsUpper(p, "NAME") ? 4 : 0;
    if (key != 0) {
      std::string rest = TrimLeft(std::string_view(p).substr(key));
      if (rest.starts_with('=')) rest = TrimLeft(std::string_view(rest).substr(1));
      else rest.clear();
      if (rest.starts_with('"')) {
        const size_t close = rest.find('"', 1);
        if (!CreateOutput(rest.substr(1, close == std::string::npos ? std::string::npos : close - 1))) return false;
      }
    }
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return true;
}

Block::Result Block::FromUuHeader(const std::string& first) {
  if (!CreateOutput(WithoutCr(std::string_view(first).substr(10)))) return kError;
  return UuXx(true);
}

Block::Result Block::FromContentType(const std::string& first) {
  // This keeps Discard, on an error before any file is made, from removing a path left from
  // before.
  g_dec.outPath.clear();
  g_dec.base64 = false;  // a flag of the part before does not carry over
  const size_t semi = first.find(';');
  if (semi != std::string::npos && !ReadParameters(WithoutCr(std::string_view(first).substr(semi + 1)))) return kError;
  return PartHeaders();
}

Block::Result Block::PartHeaders() {
  for (std::string_view l; Next(l);) {
    if (l.empty()) {
      // A blank line ends the part headers, and decoding starts only when both the base64 flag and
      // an open file are set.
      if (g_dec.base64 && g_dec.fd >= 0) return Base64();
      LogTimed(g_dec.fd < 0 ? "[DecodeMIME] Filename missing before MIME encoded block"
                            : "[DecodeMIME] Encoding type indication missing before encoded block");
      return kError;
    }
    if (!IsContinuation(l) && !StartsUpper(l, "CONTENT-")) return kError;
    if (StartsUpper(l, "CONTENT-TRANSFER-ENCODING: ")) {
      // 27 is the length of "CONTENT-TRANSFER-ENCODING: ".
      const std::string value = UpperText(Trim(std::string_view(l).substr(27)));
      if (value == "BASE64") g_dec.base64 = true;
      else if (value == "X-UUENCODE") return XUuencode();
      else {
        LogTimed("[DecodeMIME] Unsupported MIME encoding method: " + value);
        return kError;
      }
    } else if (StartsUpper(l, "CONTENT-DISPOSITION:")) {
      // 20 is the length of "CONTENT-DISPOSITION:".
      if (!ReadParameters(std::string_view(l).substr(20))) return kError;
    } else if (IsContinuation(l) && !ReadParameters(l)) {
      return kError;
    }
  }
  return kError;
}

Block::Result Block::XUuencode() {
  for (std::string_view l; Next(l);) {
    if (IsBeginLine(l)) {
      // A file already made from the part's name parameter is removed, and the begin line's name
      // is used instead.
      Discard();
      if (!CreateOutput(std::string(l.substr(10)))) return kError;
      return UuXx(true);
    }
    if (l.empty() || IsContinuation(l) || StartsUpper(l, "CONTENT-")) continue;
    LogTimed("[XUUEDecode] (aborting) Unexpected: " + std::string(l));
    return kError;
  }
  return kError;
}

Block::Result Block::UuXx(bool detect) {
  // detect holds only for the first data line; the alphabet found there is used for every later
  // line.
  for (std::string_view l; Next(l); detect = false) {
    if (l.empty()) return kError;
    if (detect) {
      const std::optional<Alphabet> found = DetectUuXx(l);
      if (!found) {
        LogTimed("Could not detect UU or XX encoding in the following line:");
        LogIndented(std::string(l));
        return kError;
      }
      alphabet_ = *found;
    }
    // The first character gives the line's byte count, from 0 to 63, and a count of 0 marks the
    // last line.
    const int n = CharValue(alphabet_, l[0]);
    if (n < 0) {
      LogTimed(std::string("[DecodeUUXX] Invalid line length specifier: ") + l[0]);
      return kError;
    }
    if (n == 0) return UuXxEnd();
    // 63 bytes of room are asked for whatever n is, as DecodeUuXxLine requires, but only n are
    // counted.
    uint8_t* room = Room(63);
    if (!room) return kError;
    std::string bad;
    if (!DecodeUuXxLine(alphabet_, l, size_t(n), room, bad)) {
      LogTimed("[DecodeUUXX] Error in line sequence: " + bad);
      return kError;
    }
    used_ += size_t(n);
  }
  return kError;
}

Block::Result Block::UuXxEnd() {
  std::string_view l;
  // The zero-count line must be followed by exactly "end", or the block fails.
  if (!Next(l) || l != "end") return kError;
  if (cursor_ >= body_.Count()) return Complete();
  Next(l);
  if (l.starts_with("sum -r/size") && cursor_ < body_.Count()) Next(l);
  return Complete();
}

// Each line is decoded straight into the output buffer.
Block::Result Block::Base64() {
  for (std::string_view l; Next(l);) {
    if (l.empty()) return Complete();
    const bool whole = l.size() % 4 == 0;
    if (!whole) LogTimed("[DecodeMIME] Base64 coded line does not comply to the pair4 test");
    // Three bytes of room are asked for each group plus one more, as DecodeBase64Groups requires.
    // A 76-character line asks for 58.
    uint8_t* room = Room(l.size() / 4 * 3 + 1);
    if (!room) return kError;
    const Base64Run run = DecodeBase64Groups(l, room);
    used_ += run.bytes;
    // An invalid group still completes the file with the bytes decoded before it.
    if (run.invalidAt != std::string_view::npos) {
      LogTimed("[DecodeMIME] Error in line sequence: " + std::string(l.substr(0, 4)));
      return Complete();
    }
    // A padded group, or a line whose length is not a multiple of four, ends the part. A
    // 70-character line decodes 17 groups and the file is completed.
    if (run.padded || !whole) return Complete();
  }
  return kError;
}

bool Block::Run(std::string& line) {
  const std::string first = body_[cursor_++];
  line = first;
  Result r = kPlain;
  if (IsBeginLine(first)) r = FromUuHeader(first);
  else if (StartsUpper(first, "CONTENT-TYPE: ")) {
    const std::string value = UpperText(std::string_view(first).substr(14));
    // Any other Content-Type value leaves the line plain.
    if (value.starts_with("APPLICATION/") || value.starts_with("IMAGE/") || value.starts_with("BASE64"))
      r = FromContentType(first);
  }
  if (r == kDone) {
    line = report_;
    return true;
  }
  if (r == kError) {
    Discard();
    // On an error the lines the block took are handed out again as plain lines, one call at a
    // time.
    cursor_ = start_ + 1;
  }
  return false;
}

}  // namespace

void DecodeReset() {
  if (g_dec.fd >= 0) close(g_dec.fd);
  // An open file is closed but not removed.
  g_dec = DecoderState{};
}

void SetDecodeDirectory(bool enable, std::string_view directory) {
  g_dec.directory = DirectoryNormalise(directory);
  g_dec.on = enable;
  // Switching decoding on clears any base64 flag left from an earlier part.
  if (enable) g_dec.base64 = false;
}

bool DecodeMIME(const LineList& body, size_t& cursor, std::string& line) {
  if (cursor >= body.Count()) {
    line.clear();
    return false;
  }
  if (!g_dec.on) {
    // With decoding off, each line passes through unchanged.
    line = body[cursor++];
    return false;
  }
  Block block(body, cursor);
  return block.Run(line);
}

}  // namespace korv
