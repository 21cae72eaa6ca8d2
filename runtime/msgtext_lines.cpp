/*
 * Holds message lines in a deque with a running total of their lengths, which Total reports
 * without summing the lines. Each line enters through Add, which cuts it to kMaxMsgLine characters
 * and adds its length to the total; DeleteFirst, Clear and Append keep the total in step. FindLine
 * searches the lines by prefix, and ListAsTextLines and LineAsTextLines turn lines that end in a
 * bare carriage return into CR LF text.
 */
#include "runtime/msgtext_lines.h"

#include <algorithm>

#include "core/text.h"

namespace korv {

void LineList::Add(std::string_view line) {
  line = line.substr(0, kMaxMsgLine);
  lines_.emplace_back(line);
  total_ += static_cast<int64_t>(line.size());
}

std::string LineOfText(std::string_view text) {
  // The text gives way to the carriage return, so the line keeps its end.
  std::string line(text.substr(0, kMaxMsgLine - 1));
  line += '\r';
  return line;
}

void LineList::AddText(std::string_view text) { Add(LineOfText(text)); }

// Appending a list to itself does nothing; otherwise the loop would run over the list it grows and
// the final Clear would empty it.
void LineList::Append(LineList& from) {
  if (&from == this) return;
  for (std::string& line : from.lines_) lines_.push_back(std::move(line));
  total_ += from.total_;
  from.Clear();
}

bool LineList::CopyLines(const LineList& from, size_t first, size_t count) {
  size_t available = first < from.Count() ? from.Count() - first : 0;
  size_t end = first + std::min(count, available);
  for (size_t i = first; i < end; ++i) Add(from[i]);
  return end < from.Count();
}

size_t LineList::DeleteFirst() {
  if (lines_.empty()) return 0;
  size_t length = lines_.front().size();
  lines_.pop_front();
  total_ -= static_cast<int64_t>(length);
  return length;
}

void LineList::Clear() {
  lines_.clear();
  total_ = 0;
}

std::string FindLine(const LineList& list, std::string_view prefix, bool ignoreCase) {
  const std::string wanted = ignoreCase ? UpperText(prefix) : std::string(prefix);
  for (const std::string& line : list) {
    std::string_view head = std::string_view(line).substr(0, wanted.size());
    if (head.size() == wanted.size() && (ignoreCase ? UpperText(head) : std::string(head)) == wanted)
      return line.substr(wanted.size());
  }
  return {};
}

std::string LineAsTextLines(std::string_view line) {
  std::string out;
  size_t start = 0;
  // Example: "a\rb" gives "a\r\nb"; a line ending in CR gives a trailing CR LF and an empty last
  // piece.
  for (size_t cr = line.find('\r'); cr != std::string_view::npos; cr = line.find('\r', start)) {
    out.append(line.substr(start, cr - start));
    out += "\r\n";
    start = cr + 1;
  }
  out.append(line.substr(start));
  return out;
}

std::string ListAsTextLines(const LineList& list) {
  std::string out;
  for (const std::string& line : list) out += LineAsTextLines(line);
  return out;
}

}  // namespace korv
