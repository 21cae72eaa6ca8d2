/*
 * Builds the text of the eight reports from one ReportContext. Report chooses the body by number:
 * a system summary for 1 and 5, an area table for 4 and 8, and a bar graph for the rest. It then
 * adds the same footer of sample range, generation date and version. Area tables take their
 * values, total and listing order from ReportContext::Areas, which works out each of its two
 * figure sets on first use and keeps it in the mutable areas_ slots for later calls.
 */
#include "stat/reports.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace korv::stat {

namespace {

constexpr char kVersion[] = "1.21";
const std::string kRule(77, '-');

// Longer text is cut to the width, so a label never pushes into the next column.
std::string Padded(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

// Text that is already as wide or wider comes back unchanged.
std::string RightAligned(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

std::string Line(const std::string& s) { return s + "\r\n"; }

std::string Summary(const ReportContext& ctx, bool bytes) {
  std::string out = Line(bytes ? "Summary of messages flow in kilobytes" : "Summary of flow in number of messages");
  out += Line("") + Line("To            From          System") + Line(kRule);
  for (const SystemTotals& s : ctx.totals.systems) {
    // Kilobytes come from whole division, so 1023 bytes shows as 0.
    int64_t sent = bytes ? s.bytesSent / 1024 : s.messagesSent;
    int64_t received = bytes ? s.bytesReceived / 1024 : s.messagesReceived;
    out += Line(Padded(std::to_string(sent), 14) + Padded(std::to_string(received), 14) + s.name);
  }
  return out + Line(kRule);
}

std::string BarGraph(const ReportContext& ctx, int n) {
  static const char* kTitles[] = {"", "", "Graph showing flow from this system to each system",
                                  "Graph showing flow from each system to this system", "", "",
                                  "Graph showing number of messages sent to each system",
                                  "Graph showing number of messages received from each system"};
  const bool kilobytes = n == 2 || n == 3;
  auto value = [&](const SystemTotals& s) {
    switch (n) {
      case 2: return s.bytesSent;
      case 3: return s.bytesReceived;
      case 6: return s.messagesSent;
      default: return s.messagesReceived;
    }
  };
  int64_t maximum = 0;
  for (const SystemTotals& s : ctx.totals.systems) maximum = std::max(maximum, value(s));
  // When all values are zero, dividing by 1 keeps every bar empty instead of dividing by zero.
  if (maximum == 0) maximum = 1;
  std::string out = Line(kTitles[n]) + Line("");
  for (const SystemTotals& s : ctx.totals.systems) {
    int64_t v = value(s);
    std::string label = s.name + " (" + std::to_string(kilobytes ? v / 1024 : v) + (kilobytes ? "k)" : ")");
    // Scaled so the largest value gets 50 characters: with a maximum of 2000, a value of 500 gives
    // 12.5, which lround makes 13.
    long bar = std::lround(double(v) / double(maximum) * 50.0);
    out += Line(Padded(label, 25) + " " + std::string(size_t(std::max(0L, bar)), '\xB1'));
  }
  return out;
}

// A share of "12.5" becomes "12.5%  ", seven characters, led by two blanks to fill nine.
std::string Percent(int64_t value, int64_t total) { return RightAligned(Share(value, total) + "%  ", 9); }

// Largest first by exchanging, as the reports always sorted: not a stable sort.
std::vector<size_t> ExchangeSorted(std::vector<size_t> order, const std::vector<int64_t>& values) {
  // Example: values 5, 9, 7 at indexes 0, 1, 2 give the order 1, 0, 2 after the first pass and 1,
  // 2, 0 after the second. Equal values are never exchanged.
  for (size_t i = 0; i + 1 < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (values[order[j]] > values[order[i]]) std::swap(order[i], order[j]);
  return order;
}

std::string AreaTable(const ReportContext& ctx, bool bytes) {
  const AreaFigures& figures = ctx.Areas(bytes);
  const std::vector<int64_t>& values = figures.values;
  const int64_t total = figures.total;
  const std::string count = std::to_string(values.size());
  std::string out = Line(bytes ? "Flow in bytes for each of the " + count + " areas"
                               : "Flow in message count for each of the " + count + " areas");
  out += Line("");
  for (size_t i : figures.order) {
    // An index with no name in the list prints an empty name.
    std::string name = i < ctx.areaNames.size() ? ctx.areaNames[i] : std::string();
    out += Line(RightAligned(std::to_string(values[i]), bytes ? 10 : 7) + Percent(values[i], total) + name);
  }
  out += Line("");
  if (bytes)
    return out + Line("Total flow is " + std::to_string(total) + " bytes / " + std::to_string(total / 1024) + " Kb / " +
                      std::to_string(total / (1024 * 1024)) + " Mb");
  return out + Line("Total is " + std::to_string(total) + " messages");
}

}  // namespace

const AreaFigures& ReportContext::Areas(bool bytes) const {
  // Slot 0 holds the bytes figures and slot 1 the message counts. byAmount is fixed for the
  // context, so a cached order stays valid.
  std::optional<AreaFigures>& figures = areas_[bytes ? 0 : 1];
  if (figures) return *figures;
  figures.emplace();
  for (const AreaTotals& a : totals.areas) figures->values.push_back(bytes ? a.bytes : a.messages);
  figures->total = std::accumulate(figures->values.begin(), figures->values.end(), int64_t{0}, AddCounters);
  figures->order.resize(figures->values.size());
  std::iota(figures->order.begin(), figures->order.end(), size_t{0});
  if (byAmount) figures->order = ExchangeSorted(figures->order, figures->values);
  return *figures;
}

std::string Share(int64_t value, int64_t total) {
  char buf[32];
  // 1 of 8 gives 12.5; a zero total gives 0.0 rather than a division by zero.
  std::snprintf(buf, sizeof buf, "%.1f", total == 0 ? 0.0 : double(value) * 100.0 / double(total));
  return buf;
}

std::string Report(int n, const ReportContext& ctx) {
  std::string body;
  switch (n) {
    case 1: body = Summary(ctx, true); break;
    case 5: body = Summary(ctx, false); break;
    case 4: body = AreaTable(ctx, true); break;
    case 8: body = AreaTable(ctx, false); break;
    default: body = BarGraph(ctx, n); break;
  }
  return body + Line("") + Line("") + Line("First sample: " + ctx.totals.firstSample) +
         Line("Last sample : " + ctx.totals.lastSample) + Line("Generated on: " + ctx.reportDate) +
         Line(std::string("KrvStat v") + kVersion);
}

}  // namespace korv::stat
