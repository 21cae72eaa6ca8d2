/*
 * Finds, on a file's bytes, where a shrink starts keeping. The log is read as blocks separated by
 * empty lines and the statistics file by its report header lines, and each stops at the first line
 * that KeepTest dates as recent. The plan's head holds the kept lines up to and including that
 * line, and tailFrom is the offset just after it, so the rest of the file is copied unchanged.
 * Lines walks the text and gives the offset after each line's terminator.
 */
#include "util/shrink_plan.h"

#include <vector>

#include "core/text.h"
#include "util/shrink_keep.h"

namespace korv::util {

namespace {

constexpr size_t kBlockLines = 10;
constexpr std::string_view kReportHeader = "Statistics report of toss on ";

// Walks the lines of a text: CR, LF or CR LF end a line; the end of the text ends the last.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // The next line (cut to 255 characters) and the offset just after its end.
  bool Next(std::string& line, size_t& after) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = std::string(text_.substr(pos_, std::min<size_t>(end - pos_, kMaxText)));
    // Only CR followed by LF counts as one terminator; a lone CR or a lone LF each end a line of
    // their own.
    bool crlf = end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n';
    pos_ = std::min(text_.size(), end + (crlf ? 2 : 1));
    after = pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string FromMonth(const std::string& line, size_t monthAt, size_t dropAtEnd) {
  // Six characters before the month's blank are kept when the line has that many; dropAtEnd then
  // cuts that many characters from the end.
  size_t from = monthAt >= 6 ? monthAt - 6 : 0;
  std::string s = line.substr(from);
  s.resize(s.size() > dropAtEnd ? s.size() - dropAtEnd : 0);
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return s;
}

}  // namespace

ShrinkPlan PlanLogShrink(std::string_view file, int daysToKeep, Today today) {
  ShrinkPlan plan;
  // When no line is recent, tailFrom stays at the end and the head stays empty, so nothing of the
  // file is kept.
  plan.tailFrom = file.size();
  std::vector<std::string> block;
  bool earlierBlock = false;
  Lines lines(file);
  std::string line;
  size_t after = 0;
  while (lines.Next(line, after)) {
    line = TrimLeft(line);
    // A line of blanks is trimmed to empty, so it also ends the block and marks that an earlier
    // block exists.
    if (line.empty()) {
      block.clear();
      earlierBlock = true;
      continue;
    }
    // The head holds at most the first ten lines of the block with the recent line.
    if (block.size() < kBlockLines) block.push_back(line);
    DateMatch m = KeepTest(line, daysToKeep, today.month, today.day);
    if (!m.dated || !m.recent) continue;
    plan.keepingFrom = FromMonth(line, m.monthAt, 0);
    plan.nothingToDo = !earlierBlock;
    for (const std::string& kept : block) plan.head += kept + "\r\n";
    plan.tailFrom = after;
    break;
  }
  return plan;
}

ShrinkPlan PlanStatisticsShrink(std::string_view file, int daysToKeep, Today today) {
  ShrinkPlan plan;
  plan.tailFrom = file.size();
  bool earlierPart = false;
  Lines lines(file);
  std::string line;
  size_t after = 0;
  while (lines.Next(line, after)) {
    if (line.compare(0, kReportHeader.size(), kReportHeader) != 0) {
      earlierPart = true;
      continue;
    }
    DateMatch m = KeepTest(line, daysToKeep, today.month, today.day);
    if (!m.dated || !m.recent) continue;
    plan.keepingFrom = FromMonth(line, m.monthAt, 9);
    plan.nothingToDo = !earlierPart;
    plan.head = line + "\r\n";
    plan.tailFrom = after;
    break;
  }
  return plan;
}

}  // namespace korv::util
