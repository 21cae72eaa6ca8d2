#include "stat/html.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace korv::stat {

namespace {

// Room for a 60-character area name, a bar and the value after it.
constexpr int kChartWidth = 800, kLabelWidth = 370, kBarSpace = 330, kRowHeight = 16;

// Stored texts are CP437; the page is UTF-8 with the markup characters escaped. Control codes
// show as their PC glyphs, since XML allows none of them.
std::string Text(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (b >= 0x20 && b < 0x7F) out += c;
        else AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

std::string Number(int64_t v) { return std::to_string(v); }

struct Bar {
  std::string label;  // CP437
  int64_t value;
  std::string shown;  // the value as the table shows it
};

std::string BarChart(const std::string& title, const std::vector<Bar>& bars) {
  int64_t maximum = 1;
  for (const Bar& b : bars) maximum = std::max(maximum, b.value);
  const std::string height = std::to_string(int(bars.size()) * kRowHeight + 4);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kChartWidth) +
                    "\" height=\"" + height + "\" role=\"img\"><title>" + Text(title) + "</title>\n";
  int y = 2;
  for (const Bar& b : bars) {
    char width[32];
    std::snprintf(width, sizeof width, "%.1f", double(b.value) / double(maximum) * kBarSpace);
    const std::string base = std::to_string(y + 12);
    out += "<text x=\"0\" y=\"" + base + "\">" + Text(b.label) + "</text><rect x=\"" + std::to_string(kLabelWidth) +
           "\" y=\"" + std::to_string(y + 2) + "\" width=\"" + width + "\" height=\"12\"/><text x=\"" +
           std::to_string(kLabelWidth + kBarSpace + 6) + "\" y=\"" + base + "\">" + b.shown + "</text>\n";
    y += kRowHeight;
  }
  return out + "</svg>\n";
}

std::string Row(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string out = "<tr>";
  for (const std::string& c : cells) out += std::string("<") + tag + ">" + c + "</" + tag + ">";
  return out + "</tr>\n";
}

// The cells come escaped.
std::string Table(const std::vector<std::string>& head, const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<table>\n" + Row(head, "th");
  for (const auto& r : rows) out += Row(r);
  return out + "</table>\n";
}

std::string Heading(const char* tag, const std::string& text) {
  return std::string("<") + tag + ">" + Text(text) + "</" + tag + ">\n";
}

std::string Days(const std::vector<DayTotals>& days) {
  std::vector<Bar> kbSent, kbReceived;
  std::vector<std::vector<std::string>> rows;
  for (const DayTotals& d : days) {
    const std::string& date = d.date;
    kbSent.push_back({date, d.bytesSent, Number(d.bytesSent / 1024) + "k"});
    kbReceived.push_back({date, d.bytesReceived, Number(d.bytesReceived / 1024) + "k"});
    rows.push_back({Text(date), Number(d.bytesSent / 1024), Number(d.bytesReceived / 1024), Number(d.messagesSent),
                    Number(d.messagesReceived)});
  }
  return Heading("h2", "Traffic per day") + BarChart("Kilobytes sent per day", kbSent) +
         BarChart("Kilobytes received per day", kbReceived) +
         Table({"Day", "Kb to systems", "Kb from systems", "Messages to systems", "Messages from systems"}, rows);
}

std::string Systems(const Totals& totals) {
  std::vector<std::vector<std::string>> kb, messages;
  std::vector<Bar> bars[4];
  for (const SystemTotals& s : totals.systems) {
    const std::string name = Text(s.name);
    kb.push_back({Number(s.bytesSent / 1024), Number(s.bytesReceived / 1024), name});
    messages.push_back({Number(s.messagesSent), Number(s.messagesReceived), name});
    bars[0].push_back({s.name, s.bytesSent, Number(s.bytesSent / 1024) + "k"});
    bars[1].push_back({s.name, s.bytesReceived, Number(s.bytesReceived / 1024) + "k"});
    bars[2].push_back({s.name, s.messagesSent, Number(s.messagesSent)});
    bars[3].push_back({s.name, s.messagesReceived, Number(s.messagesReceived)});
  }
  return Heading("h2", "Systems") + Heading("h3", "Summary of messages flow in kilobytes") +
         Table({"To", "From", "System"}, kb) + Heading("h3", "Summary of flow in number of messages") +
         Table({"To", "From", "System"}, messages) +
         BarChart("Graph showing flow from this system to each system", bars[0]) +
         BarChart("Graph showing flow from each system to this system", bars[1]) +
         BarChart("Graph showing number of messages sent to each system", bars[2]) +
         BarChart("Graph showing number of messages received from each system", bars[3]);
}

std::string Areas(const ReportContext& ctx, bool bytes) {
  const AreaFigures& figures = ctx.Areas(bytes);
  const std::vector<int64_t>& values = figures.values;
  const int64_t total = figures.total;
  std::vector<Bar> bars;
  std::vector<std::vector<std::string>> rows;
  for (size_t i : figures.order) {
    const std::string name = i < ctx.areaNames.size() ? ctx.areaNames[i] : std::string();
    bars.push_back({name, values[i], Number(values[i])});
    rows.push_back({Number(values[i]), Share(values[i], total) + "%", Text(name)});
  }
  const std::string count = Number(int64_t(values.size()));
  const std::string title = bytes ? "Flow in bytes for each of the " + count + " areas"
                                  : "Flow in message count for each of the " + count + " areas";
  const std::string sum = bytes ? "Total flow is " + Number(total) + " bytes / " + Number(total / 1024) + " Kb / " +
                                      Number(total / (1024 * 1024)) + " Mb"
                                : "Total is " + Number(total) + " messages";
  return Heading("h3", title) + BarChart(title, bars) + Table({bytes ? "Bytes" : "Messages", "Share", "Area"}, rows) +
         "<p>" + Text(sum) + "</p>\n";
}

const char kStyle[] =
    "body{font-family:sans-serif;margin:1em 2em}"
    "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
    "th,td{border:1px solid #bbb;padding:2px 8px;text-align:right}"
    "td:last-child,th:last-child{text-align:left}"
    "svg{display:block;margin:0.5em 0 1.5em;font-size:11px}"
    "rect{fill:#3d6fa8}";

}  // namespace

std::string HtmlPage(const ReportContext& ctx, const std::vector<DayTotals>& days) {
  const Totals& t = ctx.totals;
  return "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n<title>Korvane traffic statistics</title>\n<style>" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n" + Heading("h1", "Korvane traffic statistics") +
         "<p>First sample: " + Text(t.firstSample) + "<br/>Last sample : " + Text(t.lastSample) +
         "<br/>Generated on: " + Text(ctx.reportDate) + "</p>\n" + Days(days) + Systems(t) +
         Heading("h2", "Areas") + Areas(ctx, true) + Areas(ctx, false) + "</body>\n</html>\n";
}

}  // namespace korv::stat
