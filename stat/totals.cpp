/*
 * Reads the statistics file one line at a time into Totals. A header line starting "Statistics
 * report of" sets the current sample's text and day. Each later a, b, u or v line that falls
 * within the -D limit is counted: area lines under a CRC-32 key of the name, and system lines
 * under the name itself. Each new area's name goes to the temporary file when the area is first
 * met, so the file's lines follow the order of totals_.areas. Every sum passes through
 * AddCounters.
 */
#include "stat/totals.h"

#include <cerrno>
#include <chrono>

#include "platform/cp437.h"
#include "platform/hostfile.h"
#include "core/crc32.h"

namespace korv::stat {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days before each month, indexed 1 to 12, with no leap day: March gives 59.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A decimal counter; anything that is not one reads as 0.
int64_t Number(const std::string& s) {
  // Eighteen digits at most stay below what int64_t holds, so the loop cannot overflow.
  if (s.empty() || s.size() > 18) return 0;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The field that starts at `pos` and runs to the next blank; pos moves past that blank.
// `terminated` tells whether a blank followed.
std::string Field(const std::string& line, size_t& pos, bool* terminated = nullptr) {
  if (pos > line.size()) pos = line.size();
  size_t end = line.find(' ', pos);
  if (terminated) *terminated = end != std::string::npos;
  if (end == std::string::npos) end = line.size();
  std::string f = line.substr(pos, end - pos);
  // In "u 1 2", starting from pos 2, the first call returns "1" and leaves pos at 4. The next
  // returns "2", unterminated, and leaves pos at 6, which the next call clamps.
  pos = end + 1;
  return f;
}

uint32_t Key(const std::string& name) { return Crc32Update(0, name.data(), name.size()); }

std::string Padded60(std::string name) {
  name.resize(60, ' ');
  return name;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

int32_t DayNumber(int year, int month, int day) {
  // 13 Dec 2026 gives 2026 * 365 + 334 + 13 = 739837; a month outside 1 to 12 adds nothing.
  return year * 365 + (month >= 1 && month <= 12 ? kDaysBefore[month] : 0) + day;
}

int32_t CalendarDay(int year, int month, int day) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
  if (month < 1 || day < 1 || !date.ok()) return DayNumber(year, month, day);
  return int32_t(sys_days(date).time_since_epoch().count());
}

TotalsReader::TotalsReader(int today, int calendarToday, int days, bool uucpNames, int namesFd)
    : today_(today), days_(days), uucpNames_(uucpNames), namesFd_(namesFd), sampleDay_(today),
      dayTable_(calendarToday) {}

void TotalsReader::Line(const std::string& line) {
  if (line.compare(0, 20, "Statistics report of") == 0 && line.size() >= 20) {
    Header(line);
    return;
  }
  if (line.size() < 2 || line[1] != ' ') return;
  char type = line[0];
  if (type != 'a' && type != 'b' && type != 'u' && type != 'v') return;
  // Lines before any header use today's day, which the constructor sets. With -D7, a sample dated
  // seven days before today is skipped and one six days before is counted.
  if (days_ > 0 && today_ - sampleDay_ >= days_) return;
  totals_.lastSample = sample_;
  if (totals_.firstSample.empty()) totals_.firstSample = sample_;
  if (type == 'a' || type == 'b') AreaLine(line, type == 'b');
  else SystemLine(line, type == 'v');
}

void TotalsReader::Header(const std::string& line) {
  // The date sits at fixed offsets in the header text: the day at 4, the month name at 7 and the
  // year at 11, so at(4, 11) yields a form such as "13 Dec 2026". An unknown month name leaves
  // month 0.
  sample_ = line.size() > 29 ? line.substr(29, 50) : std::string();
  auto at = [&](size_t from, size_t n) { return from <= sample_.size() ? sample_.substr(from, n) : std::string(); };
  int day = int(Number(at(4, 2)));
  std::string mon = at(7, 3);
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (mon == kMonths[m]) month = m + 1;
  int year = int(Number(at(11, 4)));
  sampleDay_ = DayNumber(year, month, day);
  dayTable_.Sample(CalendarDay(year, month, day), at(4, 11));
}

void TotalsReader::AreaLine(const std::string& line, bool withCount) {
  size_t pos = 2;
  // A b line carries a message count before the bytes. An a line carries only bytes, so its
  // messages add 0.
  int64_t messages = withCount ? Number(Field(line, pos)) : 0;
  int64_t bytes = Number(Field(line, pos));
  std::string rest = pos <= line.size() ? line.substr(pos) : std::string();
  if (!withCount) {
    std::string name = rest.substr(0, 60);
    AddArea(name, Key(Padded60(name)), bytes, 0);
    return;
  }
  size_t blank = rest.find(' ');
  if (blank == std::string::npos) {
    std::string name = rest.substr(0, 60);
    AddArea(name, Key(Padded60(name)), bytes, messages);
  } else if (uucpNames_) {
    std::string name = rest.substr(blank + 1, 60);
    AddArea(name, Key(Padded60(name)), bytes, messages);
  } else {
    // The FTN name of a line that also holds a UUCP name is keyed as it stands.
    std::string name = rest.substr(0, blank);
    AddArea(name, Key(name), bytes, messages);
  }
}

void TotalsReader::AddArea(const std::string& name, uint32_t key, int64_t bytes, int64_t messages) {
  auto it = areaIndex_.find(key);
  if (it == areaIndex_.end()) {
    // Past kMaxAreas, a new area is dropped along with its counts and the message is printed once;
    // areas already known still add up.
    if (totals_.areas.size() >= kMaxAreas) {
      if (!overflowed_) ConsoleWrite("Too many areas! Maximum is " + std::to_string(kMaxAreas) + "\n");
      overflowed_ = true;
      return;
    }
    it = areaIndex_.emplace(key, totals_.areas.size()).first;
    totals_.areas.push_back({key, 0, 0});
    // Names are written right-trimmed and ended by CR LF, one line per area, at the index just
    // given.
    std::string entry = TrimRight(name) + "\r\n";
    // Only the first failure is kept, recorded as EIO when errno is 0. Reading goes on, and
    // KrvStat checks NamesError afterwards.
    if (!WriteAll(namesFd_, entry.data(), entry.size()) && namesError_ == 0) namesError_ = errno ? errno : EIO;
  }
  AreaTotals& a = totals_.areas[it->second];
  a.bytes = AddCounters(a.bytes, bytes);
  a.messages = AddCounters(a.messages, messages);
}

void TotalsReader::SystemLine(const std::string& line, bool messages) {
  size_t pos = 2;
  std::array<int64_t, 8> counters{};
  for (int64_t& c : counters) c = Number(Field(line, pos));
  bool terminated = false;
  std::string name = Field(line, pos, &terminated);
  if (!terminated) name.clear();  // a system name must be followed by a blank
  // Names are cut to 50 characters before lookup, so names that share those characters are counted
  // as one system.
  name.resize(std::min<size_t>(name.size(), 50));
  auto it = systemIndex_.find(name);
  if (it == systemIndex_.end()) {
    it = systemIndex_.emplace(name, totals_.systems.size()).first;
    totals_.systems.push_back({});
    totals_.systems.back().name = name;
  }
  SystemTotals& s = totals_.systems[it->second];
  auto& target = messages ? s.messages : s.bytes;
  int64_t& sent = messages ? s.messagesSent : s.bytesSent;
  int64_t& received = messages ? s.messagesReceived : s.bytesReceived;
  int64_t lineSent = 0, lineReceived = 0;
  // Even positions add to sent and odd ones to received: counters 1 to 8 give 16 sent and 20
  // received.
  for (size_t i = 0; i < 8; ++i) {
    target[i] = AddCounters(target[i], counters[i]);
    int64_t& side = i % 2 == 0 ? lineSent : lineReceived;
    side = AddCounters(side, counters[i]);
  }
  sent = AddCounters(sent, lineSent);
  received = AddCounters(received, lineReceived);
  dayTable_.Add(messages, lineSent, lineReceived);
}

}  // namespace korv::stat
