/*
 * Splits ROUTE.TDB statement text into blank-separated words and reads the word forms the
 * statements use: SCHEDULE days and times, ROUTE-FIDO and ALLOW-FIDO/FORBID-FIDO address patterns,
 * and the two sides of a MAP statement. WordReader and TakeMapWord hand back views into the
 * caller's text, so that text must outlive them; ScheduleIsActive makes its own upper-cased copy
 * first for that reason. Number parts go through FtnParseNumber. Depending on the function, a part
 * that does not convert either reads as 0 or ends the pattern.
 */
#include "routing/routefile_words.h"

#include <optional>

#include "core/text.h"

namespace korv {

// Only the blank character counts here, not a tab. A text of nothing but blanks gives an empty
// view.
std::string_view SkipBlanks(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string Cut(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }

// The blank that ended the word stays at the front of rest_, so both Next and Rest skip blanks
// again. For example, "A  B C" gives "A" and leaves "  B C".
std::string_view WordReader::Next() {
  rest_ = SkipBlanks(rest_);
  size_t end = rest_.find(' ');
  std::string_view word = rest_.substr(0, end);
  rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end);
  return word;
}

std::string_view WordReader::Rest() const { return SkipBlanks(rest_); }

namespace {

// Two characters at a 0-based position as a number; what is no number reads as 0, as the
// gateway's conversion leaves it.
int TwoDigits(std::string_view s, size_t pos, bool& bad) {
  // A part past the end, a part of fewer than two characters, or a part with a leading blank marks
  // bad. For example, "7:30" read at position 3 sees only "0".
  std::string_view part = pos < s.size() ? s.substr(pos, 2) : std::string_view();
  std::optional<uint16_t> v = part.size() == 2 ? FtnParseNumber(part) : std::nullopt;
  if (!v || part[0] == ' ') bad = true;
  return v ? int(*v) : 0;
}

// Minutes of the day of an "HH:MM" text.
int ClockMinutes(std::string_view s, bool& bad) {
  // Both calls and the check below only ever set the caller's flag and never clear it. The sum is
  // returned even when bad, so the caller still compares with it. For example, "08:30" gives
  // 8*60+30 = 510.
  int hours = TwoDigits(s, 0, bad);
  int minutes = TwoDigits(s, 3, bad);
  if (s.size() < 5 || s[2] != ':' || hours > 23 || minutes > 59) bad = true;
  return hours * 60 + minutes;
}

constexpr const char* kDayNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

}  // namespace

bool ScheduleIsActive(std::string_view rest, const LocalTime& now, bool& badTime) {
  badTime = false;
  // The words below are views into this local text, so it must live until the last one is used.
  std::string text = UpperText(Trim(TabsExpand(rest, 1)));
  if (text.empty()) return true;
  WordReader words(text);
  std::string_view label = words.Next();
  // With one word after SCHEDULE, that word is both label and days. For example, "SCHEDULE MON" is
  // on every Monday with no time limit.
  std::string_view days = words.Rest().empty() ? label : words.Next();
  const char* today = kDayNames[now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0];
  // Days are found as substrings, so "MON,WED", "MONWED" and any word containing "ALL" all match.
  if (days.find(today) == std::string_view::npos && days.find("ALL") == std::string_view::npos) return false;
  std::string_view times = words.Rest();
  if (times.empty()) return true;
  const int current = now.hour * 60 + now.minute;
  // The end time is read only when a blank stands right after the first five characters, and it is
  // inclusive. For example, at 17:00 (1020) "08:00 17:00" is on, and at 17:01 it is off.
  if (current < ClockMinutes(times, badTime)) return false;
  if (times.size() > 5 && times[5] == ' ') {
    if (ClockMinutes(SkipBlanks(times.substr(5)), badTime) < current) return false;
  }
  return true;
}

namespace {

// A number part of a pattern: empty or not a number from 0 to 65535 gives nothing.
std::optional<uint16_t> Part(std::string_view s) { return s.empty() ? std::nullopt : FtnParseNumber(s); }

}  // namespace

RoutePattern ReadRoutePattern(std::string_view word) {
  RoutePattern r;
  if (word.empty()) return r;
  std::string_view s = word;
  if (size_t colon = s.find(':'); colon != std::string_view::npos) {
    auto zone = Part(s.substr(0, colon));
    if (!zone) return r;
    r.address.zone = *zone;
    s = s.substr(colon + 1);
    // The comma operator sets the kind and then returns r. "2:*" gives a zone pattern for zone 2.
    if (s.starts_with('*')) return r.kind = kRouteZone, r;
  }
  size_t slash = s.find('/');
  auto net = Part(s.substr(0, slash));
  if (!net) return r;
  r.address.net = *net;
  if (slash == std::string_view::npos) return r;  // a net without a node is no pattern
  s = s.substr(slash + 1);
  if (s.starts_with('*')) return r.kind = kRouteNet, r;
  size_t dot = s.find('.');
  auto node = Part(s.substr(0, dot));
  if (!node) return r;
  r.address.node = *node;
  if (dot != std::string_view::npos && s.substr(dot + 1).starts_with('*')) return r.kind = kRouteNode, r;
  // "2:5020/100" and "2:5020/100.5" both end here, because the text after the dot is only tested
  // for "*".
  r.kind = kRouteExact;
  return r;
}

GateFilterEntry ReadGatePattern(std::string_view pattern) {
  GateFilterEntry e;
  size_t colon = pattern.find(':');
  // The number lambda never gives kAnyPart. Only a "*" or a missing colon leaves a part as "any".
  // For example, "2:5020" fixes node and point to numbers instead of leaving them open.
  if (colon == std::string_view::npos) return e;  // no zone: any address
  auto number = [](std::string_view s) { return int32_t(FtnParseNumber(s).value_or(0)); };
  e.zone = number(pattern.substr(0, colon));
  std::string_view s = pattern.substr(colon + 1);
  if (s.starts_with('*')) return e;
  size_t slash = s.find('/');
  e.net = number(s.substr(0, slash));
  s = slash == std::string_view::npos ? std::string_view() : s.substr(slash + 1);
  if (s.starts_with('*')) return e;
  size_t dot = s.find('.');
  e.node = number(s.substr(0, dot));
  s = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (s.starts_with('*')) return e;
  e.point = number(s);
  return e;
}

bool TakeMapWord(std::string_view& text, std::string& word) {
  text = SkipBlanks(text);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  word.clear();
  if (text.empty()) return false;
  size_t end = 0;
  // The quoted word runs on past the closing quote to the next blank. This keeps a
  // '"Name"%2:5020/1' side as one word for ReadMapSide.
  if (text[0] == '"') {
    size_t close = text.find('"', 1);
    if (close == std::string_view::npos) {
      text = {};
      return false;
    }
    end = text.find(' ', close + 1);
  } else {
    end = text.find(' ');
  }
  word = std::string(text.substr(0, end));
  text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  return true;
}

FtnAddress RouteAddress(std::string_view text) {
  FtnAddress a = FtnStrToAddr(text);
  a.domain.clear();
  return a;
}

MapSide ReadMapSide(std::string_view word) {
  MapSide side;
  if (!word.empty() && word[0] == '"') {
    side.kind = kMapFtn;
    size_t close = word.find('"', 1);
    if (close == std::string_view::npos) close = word.size();
    // Without a closing quote the name runs to the end of the word. The flag is set when more than
    // 41 characters stand between the quotes.
    side.name = Cut(word.substr(1, close - 1), 40);
    side.badName = close > 42;
    // The first "%" anywhere in the word is taken, even one inside the quotes.
    if (size_t pct = word.find('%'); pct != std::string_view::npos) {
      side.address = RouteAddress(word.substr(pct + 1));
      side.badAddress = side.address.zone == 0;
    }
    return side;
  }
  // An unquoted word with a "/" is an address only, and its name stays empty.
  if (word.find('/') != std::string_view::npos) {
    side.kind = kMapFtn;
    side.address = RouteAddress(word);
    return side;
  }
  side.name = Cut(word, 40);
  side.kind = word.find('@') != std::string_view::npos ? kMapEmail : kMapPlainName;
  return side;
}

}  // namespace korv
