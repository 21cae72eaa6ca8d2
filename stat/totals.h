// Reading the statistics file into totals per neighbour system and per area.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/textfile.h"
#include "stat/days.h"

namespace korv::stat {

inline constexpr size_t kMaxAreas = 16380;

// A sum of counters: a file's 18-digit counters can pass what 64 bits hold, and then the total
// stays at the largest one instead of wrapping to a negative.
inline int64_t AddCounters(int64_t a, int64_t b) {
  int64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

struct SystemTotals {
  std::string name;
  std::array<int64_t, 8> bytes{}, messages{};
  int64_t bytesSent = 0, bytesReceived = 0;
  int64_t messagesSent = 0, messagesReceived = 0;
};

struct AreaTotals {
  uint32_t key = 0;
  int64_t bytes = 0;
  int64_t messages = 0;
};

struct Totals {
  std::vector<SystemTotals> systems;  // in order of first appearance
  std::vector<AreaTotals> areas;      // likewise; names are in the temporary file
  std::string firstSample, lastSample;
};

// Days since year 0 by the statistics' own reckoning (no leap days), for the day limit.
int32_t DayNumber(int year, int month, int day);
// The day on the calendar (leap days counted), for the charts: 29 February and 1 March are two
// days. A date that is none falls back to its DayNumber.
int32_t CalendarDay(int year, int month, int day);

class TotalsReader {
 public:
  // today: its DayNumber and its CalendarDay; names: the temporary file, one area name per
  // line, in the order of `areas`.
  TotalsReader(int today, int calendarToday, int days, bool uucpNames, int namesFd);
  void Line(const std::string& line);
  Totals& Result() { return totals_; }
  const DayTable& Days() const { return dayTable_; }
  // Whether an area past the limit was dropped (the message is printed once).
  bool Overflowed() const { return overflowed_; }
  // The errno of the first failed write of an area name to the temporary file, 0 when none.
  int NamesError() const { return namesError_; }

 private:
  void Header(const std::string& line);
  void AreaLine(const std::string& line, bool withCount);
  void SystemLine(const std::string& line, bool messages);
  void AddArea(const std::string& name, uint32_t key, int64_t bytes, int64_t messages);

  int today_, days_;
  bool uucpNames_;
  int namesFd_;
  int sampleDay_;
  std::string sample_;
  bool overflowed_ = false;
  int namesError_ = 0;
  Totals totals_;
  DayTable dayTable_;
  std::unordered_map<uint32_t, size_t> areaIndex_;
  std::unordered_map<std::string, size_t> systemIndex_;
};

}  // namespace korv::stat
