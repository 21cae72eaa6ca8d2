// Traffic with the neighbour systems per sample day, for the charts of the HTML and JSON outputs.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace korv::stat {

struct DayTotals {
  int32_t day = 0;   // the calendar day
  std::string date;  // "02 Jan 2023", as the sample header has it
  int64_t bytesSent = 0, bytesReceived = 0;
  int64_t messagesSent = 0, messagesReceived = 0;
};

class DayTable {
 public:
  explicit DayTable(int32_t today) : day_(today) {}
  // A sample header: the lines that follow count for its day.
  void Sample(int32_t day, const std::string& date);
  // One "u" (bytes) or "v" (messages) line's sums.
  void Add(bool messages, int64_t sent, int64_t received);
  // The days met, oldest first; lines before any header count for today, dated `today`.
  std::vector<DayTotals> ByDay(const std::string& today) const;

 private:
  DayTotals& Current();

  int32_t day_;
  std::string date_;
  size_t current_ = SIZE_MAX;  // index of the day of day_, once a line counted for it
  std::vector<DayTotals> days_;
  std::unordered_map<int32_t, size_t> index_;
};

}  // namespace korv::stat
