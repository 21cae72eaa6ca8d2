// Lists of message lines: the kludge, header, body and trailer lists of the current message,
// and lists built apart from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace korv {

inline constexpr size_t kMaxMsgLine = 255;

// Text and a carriage return, as one line; a text of 255 characters loses its last one to it.
std::string LineOfText(std::string_view text);

class LineList {
 public:
  using const_iterator = std::deque<std::string>::const_iterator;

  // Appends a line as it is, cut to 255 characters.
  void Add(std::string_view line);
  // Appends LineOfText(text).
  void AddText(std::string_view text);
  // Moves every line of `from` to the end of this list; `from` becomes empty.
  void Append(LineList& from);
  // Appends up to count lines of `from`, starting at line `first`, to this list. True when
  // lines of `from` remain after the last one copied.
  bool CopyLines(const LineList& from, size_t first, size_t count);
  // Removes the first line and returns its length (0 for an empty list).
  size_t DeleteFirst();
  void Clear();

  // The sum of the lengths of the lines.
  int64_t Total() const { return total_; }
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  const_iterator begin() const { return lines_.begin(); }
  const_iterator end() const { return lines_.end(); }

 private:
  std::deque<std::string> lines_;
  int64_t total_ = 0;
};

// The rest of the first line that begins with prefix (both upper-cased when ignoreCase is set);
// empty when none does.
std::string FindLine(const LineList& list, std::string_view prefix, bool ignoreCase);

// A list as text-file lines: each stored line is cut at its carriage returns, every piece that
// ended in one is written with CR LF, a last piece without one without a line end.
std::string ListAsTextLines(const LineList& list);
// A single line the same way.
std::string LineAsTextLines(std::string_view line);

}  // namespace korv
