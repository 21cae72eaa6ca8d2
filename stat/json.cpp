/*
 * Renders the same figures as one JSON object. JsonFigures chains Object::Add calls for the sample
 * dates and for the days, systems and areas arrays, each built from Object and Array. Text fields
 * go through Quoted, and numbers go in as decimal text. Nested values are inserted as finished
 * JSON strings, so every builder returns complete text.
 */
#include "stat/json.h"

#include <cstdio>

#include "platform/cp437.h"

namespace korv::stat {

namespace {

std::string Quoted(const std::string& cp437) {
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// "name":value pairs of one object.
class Object {
 public:
  Object& Add(const char* name, const std::string& json) {
    // The first pair opens the brace and later pairs are joined by commas. The value is inserted
    // as it stands, so it must already be valid JSON.
    text_ += (text_.empty() ? "{\"" : ",\"") + std::string(name) + "\":" + json;
    return *this;
  }
  Object& Add(const char* name, int64_t v) { return Add(name, std::to_string(v)); }
  std::string Done() const { return text_ + "}"; }

 private:
  std::string text_;
};

std::string Array(const std::vector<std::string>& items) {
  std::string out = "[";
  // Each item starts on a new line after the bracket or the comma.
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n" : "\n") + items[i];
  return out + "]";
}

std::string Days(const std::vector<DayTotals>& days) {
  std::vector<std::string> items;
  for (const DayTotals& d : days)
    items.push_back(Object()
                        .Add("date", Quoted(d.date))
                        .Add("bytesSent", d.bytesSent)
                        .Add("bytesReceived", d.bytesReceived)
                        .Add("messagesSent", d.messagesSent)
                        .Add("messagesReceived", d.messagesReceived)
                        .Done());
  return Array(items);
}

std::string Systems(const Totals& totals) {
  std::vector<std::string> items;
  for (const SystemTotals& s : totals.systems)
    items.push_back(Object()
                        .Add("name", Quoted(s.name))
                        .Add("bytesSent", s.bytesSent)
                        .Add("bytesReceived", s.bytesReceived)
                        .Add("kilobytesSent", s.bytesSent / 1024)
                        .Add("kilobytesReceived", s.bytesReceived / 1024)
                        .Add("messagesSent", s.messagesSent)
                        .Add("messagesReceived", s.messagesReceived)
                        .Done());
  return Array(items);
}

std::string Areas(const ReportContext& ctx) {
  const std::vector<int64_t>& bytes = ctx.Areas(true).values;
  const std::vector<int64_t>& messages = ctx.Areas(false).values;
  const int64_t totalBytes = ctx.Areas(true).total, totalMessages = ctx.Areas(false).total;
  std::vector<std::string> items;
  // Rows follow the area index, not figures.order as the HTML page does. The message list is read
  // with the same index, so both lists are taken to be the same length.
  for (size_t i = 0; i < bytes.size(); ++i)
    items.push_back(Object()
                        .Add("name", Quoted(i < ctx.areaNames.size() ? ctx.areaNames[i] : std::string()))
                        .Add("bytes", bytes[i])
                        .Add("bytesShare", Share(bytes[i], totalBytes))
                        .Add("messages", messages[i])
                        .Add("messagesShare", Share(messages[i], totalMessages))
                        .Done());
  return Object()
      .Add("totalBytes", totalBytes)
      .Add("totalMessages", totalMessages)
      .Add("list", Array(items))
      .Done();
}

}  // namespace

std::string JsonFigures(const ReportContext& ctx, const std::vector<DayTotals>& days) {
  return Object()
             .Add("firstSample", Quoted(ctx.totals.firstSample))
             .Add("lastSample", Quoted(ctx.totals.lastSample))
             .Add("generatedOn", Quoted(ctx.reportDate))
             .Add("days", Days(days))
             .Add("systems", Systems(ctx.totals))
             .Add("areas", Areas(ctx))
             .Done() +
         "\n";
}

}  // namespace korv::stat
