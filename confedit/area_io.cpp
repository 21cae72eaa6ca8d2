/*
 * Helpers shared by the area imports and exports: splitting a line into words, reading and writing
 * relative node lists, and changing a subscription on both sides. FidoUserAddresses builds, in one
 * pass over the user base, the table that RelativeNodeText needs, so an export builds it once for
 * all areas. Connect and Disconnect read both records, change the user's chain first and the
 * area's second, and write both only when neither change failed.
 */
#include "confedit/area_io.h"

#include "tdb/database.h"
#include "tdb/ftnaka.h"

namespace korv::confedit {

// Runs of blanks and tabs never give empty words; "  a\t b " gives "a" and "b".
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string is valid but unspecified, so it is cleared before the next word is
      // built.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

RelativeNodes::RelativeNodes() : previous_(ConfigAka(1)) {}

FtnAddress RelativeNodes::Next(std::string_view text) {
  FtnAddress a = FtnStrToAddr(text);
  // previous_ takes the completed address, not the text as read, so each entry is filled from the
  // full address before it.
  FtnFillAddress(previous_, a);
  previous_ = a;
  return a;
}

std::vector<std::optional<FtnAddress>> FidoUserAddresses() {
  // One slot per user number plus slot 0, so a user number indexes the table directly; unreadable,
  // deleted and non-Fido users keep an empty slot.
  std::vector<std::optional<FtnAddress>> table(UserCount() + 1);
  for (uint32_t n = 1; n <= UserCount(); ++n) {
    UserRecord u;
    if (!UserRead(n, u) || u.Byte(user::Deleted) || u.Byte(user::Type) != kFidoUser) continue;
    table[n] = GetAddress(u.Span(), user::fido::Address);
  }
  return table;
}

std::string RelativeNodeText(const AreaRecord& area, const std::vector<std::optional<FtnAddress>>& userAddresses) {
  std::string text;
  FtnAddress previous;
  ChainIterator it(area);
  for (uint16_t userNr; it.Next(userNr);) {
    // Skipped subscribers leave previous unchanged, so the next address is still written relative
    // to the last one written.
    if (userNr >= userAddresses.size() || !userAddresses[userNr]) continue;
    text += FtnAddrRelStr(previous, *userAddresses[userNr]) + ' ';
    previous = *userAddresses[userNr];
  }
  return text;
}

namespace {

template <typename Change>
ChainResult BothChains(uint16_t areaNr, uint16_t userNr, Change change) {
  AreaRecord area;
  UserRecord user;
  if (!AreaRead(areaNr, area) || !UserRead(userNr, user)) return ChainResult::Failed;
  // Any result from the user side other than Done is returned before the area is touched, and
  // nothing is written.
  ChainResult r = change(user, areaNr);
  if (r != ChainResult::Done) return r;
  // Only Failed from the area side stops the writes; any other result goes on to write both
  // records.
  if (change(area, userNr) == ChainResult::Failed) return ChainResult::Failed;
  // The area is written first; when that fails, && keeps UserWrite from being called.
  return AreaWrite(areaNr, area) && UserWrite(userNr, user) ? ChainResult::Done : ChainResult::Failed;
}

}  // namespace

ChainResult Connect(uint16_t areaNr, uint16_t userNr) {
  return BothChains(areaNr, userNr, [](auto& rec, uint16_t nr) { return ChainAdd(rec, nr); });
}

ChainResult Disconnect(uint16_t areaNr, uint16_t userNr) {
  return BothChains(areaNr, userNr, [](auto& rec, uint16_t nr) { return ChainRemove(rec, nr); });
}

std::string DatabaseFullText(std::string_view place) {
  return "Database full; the import stopped at " + std::string(place);
}

}  // namespace korv::confedit
