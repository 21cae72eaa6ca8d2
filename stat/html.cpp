/*
 * Builds the statistics page as one string. HtmlPage joins the head and its style sheet, the
 * sample dates, then the Days, Systems and two Areas sections. Tables come from Table, and charts
 * are inline SVG. BarChart draws horizontal bars per system or area after Top keeps the largest
 * rows. DayChart draws paired vertical bars over the axis that CalendarDays fills in. Stored text
 * goes through Text, and coordinates go through Fixed.
 */
#include "stat/html.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

#include "platform/cp437.h"

namespace korv::stat {

namespace {

using std::chrono::sys_days;

// Chart text is 11-pixel monospace, so the width of a label follows from its length.
constexpr double kCharWidth = 6.6;
// kBarSpace is the pixel length given to the largest value, kPlotHeight is the day chart's height
// up to its top tick, and kLegendHeight is the room kept above a chart for its legend.
constexpr double kBarSpace = 400, kBarHeight = 11, kPlotHeight = 160, kLegendHeight = 22;
// kTopRows limits a bar chart's rows before the rest is summed, kLabelChars cuts labels, and
// kDateChars is the length of a header date, used to size the rotated date labels.
constexpr size_t kTopRows = 20, kLabelChars = 32, kDateChars = 11;
// A longer span is drawn by sample day: a wrong year in one header would draw centuries.
constexpr size_t kMaxCalendarDays = 3660;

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
        // Printable ASCII is copied as it is. Everything else, control codes, 0x7F and bytes from
        // 0x80, goes through the CP437 table and is appended as UTF-8.
        if (b >= 0x20 && b < 0x7F) out += c;
        else AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

std::string Number(int64_t v) { return std::to_string(v); }

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// ---- SVG pieces -------------------------------------------------------------------------

std::string Rect(const std::string& cssClass, double x, double y, double width, double height) {
  return "<rect class=\"" + cssClass + "\" x=\"" + Fixed(x) + "\" y=\"" + Fixed(y) + "\" width=\"" + Fixed(width) +
         "\" height=\"" + Fixed(height) + "\"/>";
}

// `text` comes escaped; `extra` holds more attributes.
std::string Label(double x, double y, const std::string& text, const std::string& extra = "") {
  return "<text x=\"" + Fixed(x) + "\" y=\"" + Fixed(y) + "\"" + extra + ">" + text + "</text>";
}

std::string Line(const char* cssClass, double x1, double y1, double x2, double y2) {
  return std::string("<line class=\"") + cssClass + "\" x1=\"" + Fixed(x1) + "\" y1=\"" + Fixed(y1) + "\" x2=\"" +
         Fixed(x2) + "\" y2=\"" + Fixed(y2) + "\"/>";
}

// A chart with its visible caption over it.
std::string Figure(const std::string& caption, double width, double height, const std::string& body) {
  return "<figure>\n<figcaption>" + Text(caption) + "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         Number(std::lround(width)) + "\" height=\"" + Number(std::lround(height)) + "\" role=\"img\" aria-label=\"" +
         Text(caption) + "\">\n" + body + "</svg>\n</figure>\n";
}

// One bar per series and row; the class gives its colour.
struct Series {
  const char* name;
  const char* cssClass;
};
const Series kSent{"sent", "sent"}, kReceived{"received", "received"};

// The colour and name of each series in a line over the chart; a single series needs none.
std::string Legend(const std::vector<Series>& series) {
  if (series.size() < 2) return "";
  std::string out = "<g class=\"legend\">";
  double x = 0;
  for (const Series& s : series) {
    out += Rect(s.cssClass, x, 4, 10, 10) + Label(x + 14, 13, s.name);
    // The next entry starts after the 10-pixel swatch, a 4-pixel gap, the name's width and 16
    // pixels: after "sent" that is 14 + 26.4 + 16 = 56.4.
    x += 14 + kCharWidth * double(std::char_traits<char>::length(s.name)) + 16;
  }
  return out + "</g>\n";
}

// Bytes are shown in kilobytes, as the reports do.
std::string Shown(int64_t v, bool kilobytes) { return kilobytes ? Number(v / 1024) + "k" : Number(v); }

// The title element gives the whole group a hover tip such as "name: 12k sent, 3k received".
// Values and series are paired by index.
std::string Tooltip(const std::string& what, const std::vector<int64_t>& values, const std::vector<Series>& series,
                    bool kilobytes) {
  std::string out = "<title>" + Text(what) + ":";
  for (size_t i = 0; i < values.size(); ++i)
    out += std::string(i ? ", " : " ") + Shown(values[i], kilobytes) + " " + series[i].name;
  return out + "</title>";
}

// ---- bars per system and per area -------------------------------------------------------

struct Bar {
  std::string label;            // CP437
  std::vector<int64_t> values;  // one per series
};

int64_t Sum(const std::vector<int64_t>& values) {
  return std::accumulate(values.begin(), values.end(), int64_t{0}, AddCounters);
}

// Largest first, ties as first met; past the first twenty the rest are summed into one row.
std::vector<Bar> Top(std::vector<Bar> rows, const std::string& what) {
  std::stable_sort(rows.begin(), rows.end(), [](const Bar& a, const Bar& b) { return Sum(a.values) > Sum(b.values); });
  // Up to 21 rows are returned unchanged, since folding a single leftover row into an "other" row
  // saves nothing. With 25 systems the result is the first 20 plus a row "5 other systems".
  if (rows.size() <= kTopRows + 1) return rows;
  // The rest row has one zero per value of the first row, since every row of a chart carries one
  // value per series.
  Bar rest{Number(int64_t(rows.size() - kTopRows)) + " other " + what, std::vector<int64_t>(rows[0].values.size())};
  for (size_t r = kTopRows; r < rows.size(); ++r)
    for (size_t i = 0; i < rest.values.size(); ++i) rest.values[i] = AddCounters(rest.values[i], rows[r].values[i]);
  rows.resize(kTopRows);
  rows.push_back(std::move(rest));
  return rows;
}

// A long name is cut with an ellipsis; the row's tooltip holds it whole.
std::string Shortened(const std::string& label) {
  if (label.size() <= kLabelChars) return Text(label);
  // A label longer than 32 characters keeps 31 plus the ellipsis, which fits the 32-character
  // label column that BarChart reserves.
  return Text(label.substr(0, kLabelChars - 1)) + "\u2026";
}

struct Chart {
  std::string caption;  // what it counts, in which unit
  std::vector<Series> series;
  bool kilobytes;  // the values are bytes
};

std::string BarChart(Chart chart, const std::vector<Bar>& all, const std::string& what) {
  const std::vector<Bar> rows = Top(all, what);
  // Top returns fewer rows than it got only when it summed some, and only then does the caption
  // say so.
  if (rows.size() < all.size()) chart.caption += " (the " + Number(kTopRows) + " largest, the rest summed)";
  // The maximum starts at 1, so the bar-width division never divides by zero, even when every
  // value is zero.
  int64_t maximum = 1;
  size_t labelChars = 0, valueChars = 0;
  for (const Bar& r : rows) {
    labelChars = std::max(labelChars, std::min(r.label.size(), kLabelChars));
    for (int64_t v : r.values) {
      maximum = std::max(maximum, v);
      valueChars = std::max(valueChars, Shown(v, chart.kilobytes).size());
    }
  }
  // The label column is as wide as the longest label plus 8 pixels: 32 characters give 32 × 6.6 +
  // 8 = 219.2.
  const double left = double(labelChars) * kCharWidth + 8, pitch = kBarHeight + 1;
  std::string body = Legend(chart.series);
  double y = body.empty() ? 0 : kLegendHeight;
  for (const Bar& r : rows) {
    const double height = pitch * double(r.values.size());
    body += "<g>" + Tooltip(r.label, r.values, chart.series, chart.kilobytes) +
            Label(0, y + height / 2 + 4, Shortened(r.label));
    for (size_t i = 0; i < r.values.size(); ++i) {
      // Widths are proportional to the chart's largest value: half the maximum gets 200 of the 400
      // pixels.
      const double width = double(r.values[i]) / double(maximum) * kBarSpace, top = y + pitch * double(i);
      body += Rect(chart.series[i].cssClass, left, top, width, kBarHeight) +
              Label(left + width + 4, top + 9, Shown(r.values[i], chart.kilobytes));
    }
    body += "</g>\n";
    // Five pixels separate the groups, and the final y becomes the figure's height.
    y += height + 5;
  }
  return Figure(chart.caption, left + kBarSpace + 8 + double(valueChars) * kCharWidth, y, body);
}

// ---- the calendar of the day charts -----------------------------------------------------

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date as the sample headers write it ("02 Jan 2023"); nothing when it is not one.
std::optional<sys_days> ParseDate(const std::string& text) {
  // The fixed layout is checked first: eleven characters with spaces at positions 2 and 6.
  if (text.size() != 11 || text[2] != ' ' || text[6] != ' ') return std::nullopt;
  const auto digits = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) {
      // A non-digit makes the whole field -1, which the check below rejects.
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  const int year = digits(7, 4), day = digits(0, 2);
  // A month name missing from the table gives index 12, so month 13, which ok() rejects.
  const auto month = std::find(std::begin(kMonths), std::end(kMonths), text.substr(3, 3)) - std::begin(kMonths);
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month + 1)),
                                         std::chrono::day(unsigned(day))};
  if (year < 0 || day < 0 || !date.ok()) return std::nullopt;
  return sys_days(date);
}

std::string DateText(sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%02u %s %04d", unsigned(date.day()), kMonths[unsigned(date.month()) - 1],
                int(date.year()));
  return text;
}

// Every day from the first sample to the last, a day without samples as zero; nothing when
// that would be more than kMaxCalendarDays.
std::optional<std::vector<DayTotals>> CalendarDays(const std::vector<DayTotals>& days) {
  std::vector<DayTotals> out;
  std::optional<sys_days> previous;
  for (const DayTotals& d : days) {
    const std::optional<sys_days> date = ParseDate(d.date);
    // Gaps are filled only between two dates that parse. A date that does not parse is copied
    // through and leaves the last good date as the start of the next gap. The days arrive in
    // ascending order, and a date not after the previous one fills nothing.
    if (date && previous)
      for (sys_days gap = *previous + std::chrono::days(1); gap < *date; gap += std::chrono::days(1)) {
        // The limit counts every output entry, real days included. A header with a wrong year
        // therefore yields nothing, and the caller falls back to sample days.
        if (out.size() >= kMaxCalendarDays) return std::nullopt;
        out.push_back({0, DateText(gap)});
      }
    out.push_back(d);
    if (date) previous = date;
  }
  return out;
}

// A round step (1, 2 or 5 times a power of ten) that cuts 0..top into at most four parts.
double RoundStep(double top) {
  double step = 1;
  // Steps grow 1, 2, 5, 10, 20, 50, and so on, with a factor of 2.5 on every third turn. For a top
  // of 37 the loop stops at 10, since 37 / 10 = 3.7 is at most four.
  for (int i = 0; top / step > 4; ++i) step *= i % 3 == 1 ? 2.5 : 2;
  return step;
}

// Sent and received side by side for every day of the axis, on a scale of round steps.
std::string DayChart(const std::string& caption, const std::vector<DayTotals>& axis, bool kilobytes) {
  const std::vector<Series> series{kSent, kReceived};
  const auto values = [&](const DayTotals& d) {
    return kilobytes ? std::vector<int64_t>{d.bytesSent, d.bytesReceived}
                     : std::vector<int64_t>{d.messagesSent, d.messagesReceived};
  };
  // Bytes are plotted in kilobytes: the scale and the bar heights divide by 1024, while tooltips
  // take the raw values, which Shown divides.
  const double unit = kilobytes ? 1024 : 1;
  int64_t maximum = 0;
  for (const DayTotals& d : axis)
    for (int64_t v : values(d)) maximum = std::max(maximum, v);
  const auto tick = [&](double t) { return Number(int64_t(t)) + (kilobytes ? "k" : ""); };
  const double step = RoundStep(double(maximum) / unit);
  // The top is the maximum rounded up to a whole step and at least one step, so it is never zero.
  // For 37 it is 40, with ticks at 0, 10, 20, 30 and 40.
  const double top = std::max(step, std::ceil(double(maximum) / unit / step) * step);
  // The dates stand at 45 degrees under the axis, the first one reaching into the left margin.
  const double dateDrop = double(kDateChars) * kCharWidth * std::sqrt(0.5);
  // The left margin fits the widest tick text or the drop of the first rotated date, whichever is
  // wider; dateDrop is 11 × 6.6 × 0.707, about 51.3 pixels.
  const double left = std::max(double(tick(top).size()) * kCharWidth, dateDrop) + 8;
  const double base = kLegendHeight + 6 + kPlotHeight;
  // Columns share about 720 pixels but stay between 4 and 24 wide: 30 days give 24 each, and a
  // year gives 4.
  const double column = std::clamp(720.0 / double(std::max<size_t>(axis.size(), 1)), 4.0, 24.0);
  // Date labels are spaced at least 14 pixels apart: with 4-pixel columns every fourth day is
  // labelled, with 24-pixel columns every day.
  const size_t labelEvery = size_t(std::ceil(14 / column));

  std::string body = Legend(series);
  // Steps and top are whole numbers, so the last grid line falls exactly on the top; the zero line
  // is drawn as the axis.
  for (double t = 0; t <= top; t += step) {
    const double y = base - t / top * kPlotHeight;
    body += Line(t == 0 ? "axis" : "grid", left, y, left + column * double(axis.size()), y) +
            Label(left - 4, y + 4, tick(t), " text-anchor=\"end\"") + "\n";
  }
  for (size_t i = 0; i < axis.size(); ++i) {
    const double x = left + column * double(i), bar = (column - 1) / 2;
    const std::vector<int64_t> v = values(axis[i]);
    // A transparent full-height rectangle under the bars takes the style sheet's hover fill and
    // lets the whole column show the tooltip.
    body += "<g>" + Tooltip(axis[i].date, v, series, kilobytes) + Rect("day", x, base - kPlotHeight, column, kPlotHeight);
    for (size_t s = 0; s < v.size(); ++s) {
      const double height = double(v[s]) / unit / top * kPlotHeight;
      // The two bars each take half the column less half a pixel and stand side by side; a zero
      // value draws no rectangle.
      if (v[s] > 0) body += Rect(series[s].cssClass, x + 0.5 + bar * double(s), base - height, bar, height);
    }
    if (i % labelEvery == 0) {
      const double cx = x + column / 2;
      // The date is anchored at its end and rotated 45 degrees about that point, so the text runs
      // down and to the left from the tick.
      body += Line("axis", cx, base, cx, base + 3) +
              Label(cx + 3, base + 12, Text(axis[i].date),
                    " text-anchor=\"end\" transform=\"rotate(-45 " + Fixed(cx + 3) + " " + Fixed(base + 12) + ")\"");
    }
    body += "</g>\n";
  }
  return Figure(caption, left + column * double(axis.size()) + 8, base + dateDrop + 16, body);
}

// ---- the page ---------------------------------------------------------------------------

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
  std::vector<std::vector<std::string>> rows;
  for (const DayTotals& d : days)
    rows.push_back({Text(d.date), Number(d.bytesSent / 1024), Number(d.bytesReceived / 1024), Number(d.messagesSent),
                    Number(d.messagesReceived)});
  const std::optional<std::vector<DayTotals>> calendar = CalendarDays(days);
  // Without a calendar, because the span passes the limit, both charts fall back to one column per
  // sample day.
  const std::string per = calendar ? " per day" : " per sample day (the samples span more than ten years)";
  const std::vector<DayTotals>& axis = calendar ? *calendar : days;
  return Heading("h2", "Traffic per day") +
         DayChart("Kilobytes sent to and received from the systems" + per, axis, true) +
         DayChart("Messages sent to and received from the systems" + per, axis, false) +
         Table({"Day", "Kb to systems", "Kb from systems", "Messages to systems", "Messages from systems"}, rows);
}

std::string Systems(const Totals& totals) {
  std::vector<std::vector<std::string>> kb, messages;
  std::vector<Bar> kbRows, messageRows;
  for (const SystemTotals& s : totals.systems) {
    const std::string name = Text(s.name);
    // Table cells are escaped here, while the bars keep the raw CP437 name, since BarChart escapes
    // its labels itself.
    kb.push_back({Number(s.bytesSent / 1024), Number(s.bytesReceived / 1024), name});
    messages.push_back({Number(s.messagesSent), Number(s.messagesReceived), name});
    kbRows.push_back({s.name, {s.bytesSent, s.bytesReceived}});
    messageRows.push_back({s.name, {s.messagesSent, s.messagesReceived}});
  }
  return Heading("h2", "Systems") + Heading("h3", "Summary of messages flow in kilobytes") +
         Table({"To", "From", "System"}, kb) + Heading("h3", "Summary of flow in number of messages") +
         Table({"To", "From", "System"}, messages) +
         BarChart({"Kilobytes sent to and received from each system", {kSent, kReceived}, true}, kbRows, "systems") +
         BarChart({"Messages sent to and received from each system", {kSent, kReceived}, false}, messageRows,
                  "systems");
}

std::string Areas(const ReportContext& ctx, bool bytes) {
  const AreaFigures& figures = ctx.Areas(bytes);
  const std::vector<int64_t>& values = figures.values;
  const int64_t total = figures.total;
  std::vector<Bar> bars;
  std::vector<std::vector<std::string>> rows;
  for (size_t i : figures.order) {
    // An area index with no name gets an empty one; figures.order sets the order of the rows.
    const std::string name = i < ctx.areaNames.size() ? ctx.areaNames[i] : std::string();
    bars.push_back({name, {values[i]}});
    rows.push_back({Number(values[i]), Share(values[i], total) + "%", Text(name)});
  }
  const std::string count = Number(int64_t(values.size()));
  const std::string title = bytes ? "Flow in bytes for each of the " + count + " areas"
                                  : "Flow in message count for each of the " + count + " areas";
  const std::string sum = bytes ? "Total flow is " + Number(total) + " bytes / " + Number(total / 1024) + " Kb / " +
                                      Number(total / (1024 * 1024)) + " Mb"
                                : "Total is " + Number(total) + " messages";
  // With one series no legend is drawn, and the bars take the sent colour. Bytes per area are
  // passed with kilobytes off, so the bars show raw bytes.
  const Series unit{bytes ? "bytes" : "messages", "sent"};
  return Heading("h3", title) +
         BarChart({bytes ? "Bytes per area" : "Messages per area", {unit}, false}, bars, "areas") +
         Table({bytes ? "Bytes" : "Messages", "Share", "Area"}, rows) + "<p>" + Text(sum) + "</p>\n";
}

// Blue and orange stay apart for the common kinds of colour blindness.
const char kStyle[] =
    "body{font-family:sans-serif;margin:1em 2em}"
    "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
    "th,td{border:1px solid #bbb;padding:2px 8px;text-align:right}"
    "td:last-child,th:last-child{text-align:left}"
    "figure{margin:0.5em 0 1.5em;overflow-x:auto}"
    "figcaption{font-weight:bold;margin-bottom:0.4em}"
    "svg{display:block;font:11px monospace}"
    ".sent{fill:#0072b2}.received{fill:#e69f00}"
    ".axis{stroke:#444}.grid{stroke:#ddd}"
    ".day{fill:transparent}.day:hover{fill:#eee}";

}  // namespace

// The sections follow in a fixed order: the sample and generation dates, days, systems, then areas
// by bytes and by messages.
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
