/*
 * Sums traffic per sample day. Sample only notes the day and the date. Current finds or creates
 * the entry on the first Add after that, so a header with no lines adds no day, and a day met
 * twice sums into one entry. ByDay returns a sorted copy.
 */
#include "stat/days.h"

#include <algorithm>

#include "stat/totals.h"

namespace korv::stat {

void DayTable::Sample(int32_t day, const std::string& date) {
  if (day == day_ && current_ != SIZE_MAX) return;
  day_ = day;
  date_ = date;
  current_ = SIZE_MAX;
}

DayTotals& DayTable::Current() {
  if (current_ == SIZE_MAX) {
    auto [it, added] = index_.emplace(day_, days_.size());
    if (added) days_.push_back({day_, date_});
    current_ = it->second;
    // An entry started before any header has no date; a later header for that day can supply it.
    if (days_[current_].date.empty()) days_[current_].date = date_;
  }
  return days_[current_];
}

void DayTable::Add(bool messages, int64_t sent, int64_t received) {
  DayTotals& d = Current();
  int64_t& s = messages ? d.messagesSent : d.bytesSent;
  int64_t& r = messages ? d.messagesReceived : d.bytesReceived;
  s = AddCounters(s, sent);
  r = AddCounters(r, received);
}

std::vector<DayTotals> DayTable::ByDay(const std::string& today) const {
  std::vector<DayTotals> sorted = days_;
  for (DayTotals& d : sorted)
    if (d.date.empty()) d.date = today;
  std::stable_sort(sorted.begin(), sorted.end(), [](const DayTotals& a, const DayTotals& b) { return a.day < b.day; });
  return sorted;
}

}  // namespace korv::stat
