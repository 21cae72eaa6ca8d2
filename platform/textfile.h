// Text files as the DOS tools read them: lines end at CR, LF or CR LF, ^Z ends the file,
// lines are cut at 255 characters.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korv {

inline constexpr size_t kMaxTextLine = 255;

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens a stored path for reading; false with errno set.
  bool Open(std::string_view stored);
  // Reads from a descriptor the caller keeps (not closed here).
  void Attach(int fd);
  void Close();
  // Next line without its end; false at the end of the file or on a read error.
  bool ReadLine(std::string& line);
  bool Failed() const { return failed_; }
  // The line last read was longer than 255 characters and was cut.
  bool LastLineCut() const { return cut_; }

 private:
  bool Fill();
  int fd_ = -1;
  bool owned_ = false;
  bool eof_ = false;
  bool failed_ = false;
  bool pendingLf_ = false;  // a CR ended the last line: a following LF belongs to it
  bool cut_ = false;
  std::string buf_;
  size_t pos_ = 0;
};

// Splits text held in memory by the same rules.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace korv
