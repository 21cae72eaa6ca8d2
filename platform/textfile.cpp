/*
 * Reads text from a descriptor in buffers of up to 64 KB and splits it into lines by the DOS
 * rules, and SplitTextLines applies the same rules to text already in memory. Open makes the
 * reader own its descriptor, while Attach leaves the descriptor with the caller, so Close closes
 * only an owned one.
 */
#include "platform/textfile.h"

#include <unistd.h>

#include <cerrno>

#include "platform/hostfile.h"

namespace korv {

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(std::string_view stored) {
  Close();
  int fd = OpenForReading(stored);
  if (fd < 0) return false;
  Attach(fd);
  // Attach clears owned_, so ownership can only be set after it.
  owned_ = true;
  return true;
}

void TextFileReader::Attach(int fd) {
  Close();
  fd_ = fd;
  owned_ = false;
  eof_ = failed_ = pendingLf_ = false;
  buf_.clear();
  pos_ = 0;
}

void TextFileReader::Close() {
  if (fd_ >= 0 && owned_) close(fd_);
  fd_ = -1;
  owned_ = false;
}

bool TextFileReader::Fill() {
  if (eof_ || fd_ < 0) return false;
  buf_.resize(65536);
  ssize_t n;
  do {
    n = read(fd_, buf_.data(), buf_.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    failed_ = n < 0;
    eof_ = true;
    buf_.clear();
    pos_ = 0;
    return false;
  }
  buf_.resize(static_cast<size_t>(n));
  pos_ = 0;
  return true;
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  cut_ = false;
  bool any = false;
  for (;;) {
    // A last line with no line end is still returned; the next call then finds nothing and returns
    // false.
    if (pos_ >= buf_.size() && !Fill()) return any;
    char c = buf_[pos_];
    // The CR that ended the last line may be followed by an LF in the next buffer, and that LF is
    // skipped here.
    if (pendingLf_) {
      pendingLf_ = false;
      if (c == '\n') {
        ++pos_;
        continue;
      }
    }
    if (c == 0x1A) {
      eof_ = true;
      buf_.clear();
      pos_ = 0;
      return any;
    }
    ++pos_;
    if (c == '\r' || c == '\n') {
      pendingLf_ = c == '\r';
      return true;
    }
    any = true;
    // Characters past kMaxTextLine are read but dropped.
    if (line.size() < kMaxTextLine) line += c;
    else cut_ = true;
  }
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 0x1A) break;
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      any = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    any = true;
    if (cur.size() < kMaxTextLine) cur += c;
  }
  // A last line with no line end is kept only if it has characters, so text ending "A\r\n" gives
  // one line.
  if (any) lines.push_back(cur);
  return lines;
}

}  // namespace korv
