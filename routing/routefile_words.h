// Reading the parts of a ROUTE.TDB statement: words, schedules, address patterns and the
// sides of a MAP statement. Pure functions of the text, so each rule can be tried alone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ftnaddress.h"
#include "platform/clock.h"
#include "routing/routetables.h"

namespace korv {

// Words are the texts between blanks; runs of blanks separate like one.
class WordReader {
 public:
  explicit WordReader(std::string_view text) : rest_(text) {}
  // The next word; empty when no word is left.
  std::string_view Next();
  // What follows the words taken so far, leading blanks removed.
  std::string_view Rest() const;

 private:
  std::string_view rest_;
};

std::string_view SkipBlanks(std::string_view s);
// At most max characters of a text.
std::string Cut(std::string_view s, size_t max);

// SCHEDULE: whether the statements after "SCHEDULE label days [from [to]]" are on at `now`.
// badTime is set when a time is not written as HH:MM (it is read as the gateway reads it).
bool ScheduleIsActive(std::string_view rest, const LocalTime& now, bool& badTime);

// A ROUTE-FIDO word: kind 1 zone, 2 net, 3 node with its points, 4 one node; 0 for an empty
// word or one whose parts are not numbers. The point is never read.
struct RoutePattern {
  uint8_t kind = 0;
  FtnAddress address;
};
RoutePattern ReadRoutePattern(std::string_view word);

// An ALLOW-FIDO or FORBID-FIDO pattern (zone:net/node.point with "*" for any).
GateFilterEntry ReadGatePattern(std::string_view pattern);

// One side of a MAP statement.
struct MapSide {
  uint8_t kind = 0;
  FtnAddress address;
  std::string name;
  bool badName = false;     // the closing quote stands too far from the opening one
  bool badAddress = false;  // the address after "%" has no zone
};
// Takes the next word of a MAP statement from text: a quoted word runs to the closing quote
// and on to the next blank. False when there is none (also for a quote never closed).
bool TakeMapWord(std::string_view& text, std::string& word);
MapSide ReadMapSide(std::string_view word);

// An address typed in ROUTE.TDB, without the domain (the tables keep none).
FtnAddress RouteAddress(std::string_view text);

}  // namespace korv
