/*
 * Keeps in-memory lookups over the area and user bases. Each area is keyed by a CRC of its Fido
 * name and of its Usenet name, and each key maps to its record numbers in ascending order, so a
 * name lookup checks the stored name and takes the first match. Users are keyed by their packed
 * Fido address. Each table lives in a global optional: it must be read before lookups, a second
 * read is refused until it is freed, and AreaIndexAdd keeps the area table current between
 * rebuilds.
 */
#include "tdb/index.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "tdb/ftnaka.h"
#include "core/log.h"
#include "tdb/database.h"
#include "core/crc32.h"
#include "core/text.h"

namespace korv {

namespace {

// Appends registered incrementally before AreaIndexAdd rebuilds from the file; every rebuild
// resets the allowance to this value.
constexpr uint32_t kSpareEntries = 40;
IndexHooks g_hooks;

void Message(std::string_view text) {
  if (g_hooks.message) g_hooks.message(text);
  else LogTimed(text);
}

// Record numbers by key, ascending, so the first match in record order comes first.
using KeyMap = std::unordered_map<uint32_t, std::vector<uint16_t>>;

struct AreaIndex {
  uint32_t count = 0;  // records covered
  uint32_t spare = 0;  // appends left before a rebuild
  KeyMap fido, usenet;
};
std::optional<AreaIndex> g_areas;

uint64_t AddressKey(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  // Packs 2:280/3.7 with the zone in the top 16 bits, then net, node and point, so distinct
  // addresses give distinct keys.
  return (uint64_t{zone} << 48) | (uint64_t{net} << 32) | (uint64_t{node} << 16) | point;
}

struct UserIndex {
  std::unordered_map<uint64_t, uint16_t> first;  // address -> first Fido-style user
};
std::optional<UserIndex> g_users;

void Register(KeyMap& map, uint32_t key, uint16_t nr) {
  // A key's vector is created only on its first push, so no stored vector is ever empty.
  if (key != 0) map[key].push_back(nr);  // 0 marks deleted and group-less areas
}

AreaIndex BuildAreaIndex() {
  AreaIndex idx;
  idx.count = AreaCount();
  idx.spare = kSpareEntries;
  AreaRecord rec;
  for (uint32_t i = 1; i <= idx.count; ++i) {
    AreaRead(i, rec);
    // Only areas that are not deleted and belong to at least one group are indexed.
    if (rec.Byte(area::Deleted) || rec.Dword(area::Groups) == 0) continue;
    Register(idx.fido, AreaNameKey(rec.Text(area::FidoName)), uint16_t(i));
    Register(idx.usenet, AreaNameKey(rec.Text(area::UsenetName)), uint16_t(i));
  }
  return idx;
}

// The first candidate whose stored name is the name looked for (keys can collide).
uint16_t FirstNamed(const KeyMap& map, std::string_view name, TextField field) {
  auto it = map.find(AreaNameKey(name));
  if (it == map.end()) return kNilRecord;
  // Names are compared on their first 60 characters, the length the key is built from.
  std::string wanted(name.substr(0, 60));
  AreaRecord rec;
  for (uint16_t nr : it->second)
    if (AreaRead(nr, rec) && rec.Text(field).substr(0, 60) == wanted) return nr;
  return kNilRecord;
}

uint16_t FirstByKey(const KeyMap& map, uint32_t key) {
  auto it = map.find(key);
  // front() is the lowest record number, since numbers are pushed in ascending order.
  return it == map.end() ? kNilRecord : it->second.front();
}

}  // namespace

void IndexSetHooks(const IndexHooks& hooks) { g_hooks = hooks; }

uint32_t AreaNameKey(std::string_view name) {
  std::string padded = FitRight(name, 60);
  return Crc32Update(0, padded.data(), padded.size());
}

void ReadAreaBaseIndexTable() {
  if (g_areas) {
    Message("[ReadAreaBaseIndexTable] AreaIndexTablePtr is not NIL; Junk IndexTable first!");
    return;
  }
  g_areas = BuildAreaIndex();
}

void FreeAreaIndex() { g_areas.reset(); }
uint16_t AreaByFidoName(std::string_view name) {
  if (!g_areas) {
    Message("[GetareaBaseRecordNrByIndexValue_F] Index table not loaded into memory!");
    // 0 signals a missing table: records are numbered from 1, and a missing match gives kNilRecord
    // instead.
    return 0;
  }
  return FirstNamed(g_areas->fido, name, area::FidoName);
}

uint16_t AreaByUsenetName(std::string_view name) {
  if (!g_areas) {
    Message("[GetareaBaseRecordNrByIndexValue_U] Index table not loaded into memory!");
    return 0;
  }
  return FirstNamed(g_areas->usenet, name, area::UsenetName);
}

uint16_t GetareaBaseRecordNrByIndexValue_F(uint32_t key) {
  if (!g_areas) {
    Message("[GetareaBaseRecordNrByIndexValue_F] Index table not loaded into memory!");
    return 0;
  }
  return FirstByKey(g_areas->fido, key);
}

uint16_t GetareaBaseRecordNrByIndexValue_U(uint32_t key) {
  if (!g_areas) {
    Message("[GetareaBaseRecordNrByIndexValue_U] Index table not loaded into memory!");
    return 0;
  }
  return FirstByKey(g_areas->usenet, key);
}

void AreaIndexAdd(uint32_t key) {
  if (!g_areas) return;
  if (g_areas->spare == 0) {
    // The rebuild reads the file, which already holds every area appended so far.
    if (g_hooks.waitShow) g_hooks.waitShow("Reconstructing index tables after adding new areas");
    g_areas = BuildAreaIndex();
    if (g_hooks.waitHide) g_hooks.waitHide();
    return;
  }
  --g_areas->spare;
  // The appended area is taken to be the record right after the last one covered.
  uint16_t nr = uint16_t(++g_areas->count);
  Register(g_areas->fido, key, nr);
  Register(g_areas->usenet, key, nr);
}

void ReadUserBaseIndexTable() {
  if (g_users) {
    Message("[ReadUserBaseIndexTable] Table is already in memory");
    return;
  }
  g_users = UserIndex{};
  UserRecord rec;
  uint32_t count = UserCount();
  for (uint32_t i = 1; i <= count; ++i) {
    if (!UserRead(i, rec) || rec.Byte(user::Deleted) || rec.Byte(user::Type) != kFidoUser) continue;
    FtnAddress a = GetAddress(rec.Span(), user::fido::Address);
    if (a.zone == 0) continue;  // zone 0 takes no part in lookups
    // emplace keeps the first entry for an address, so of several users sharing an address the
    // lowest record number is kept.
    g_users->first.emplace(AddressKey(a.zone, a.net, a.node, a.point), uint16_t(i));
  }
}

void FreeUserIndex() { g_users.reset(); }
bool UserIndexLoaded() { return g_users.has_value(); }

bool FindUserByAddress(const FtnAddress& address, uint16_t& recordNr) {
  recordNr = kNilRecord;
  if (!g_users) return false;
  auto lookup = [&](const FtnAddress& a) {
    auto it = g_users->first.find(AddressKey(a.zone, a.net, a.node, a.point));
    // Keeps the smaller record number; recordNr starts at kNilRecord, above any real number. For
    // example, user 5 at 2:280/3.7 and user 2 at its point-net form 2:20000/7 give 2.
    if (it != g_users->first.end() && it->second < recordNr) recordNr = it->second;
  };
  lookup(address);
  FtnAddress other;
  if (FtnPointConvert(address, other)) lookup(other);
  return recordNr != kNilRecord;
}

bool FindUserByUucpName(std::string_view name, uint16_t& recordNr) {
  // Only the first 10 characters of the name count. Stored names are trimmed and upper-cased
  // before comparing, and this scan does not need the user table.
  std::string wanted = UpperText(name.substr(0, 10));
  UserRecord rec;
  uint32_t count = UserCount();
  for (uint32_t i = 1; i <= count; ++i) {
    if (!UserRead(i, rec) || rec.Byte(user::Deleted)) continue;
    uint8_t type = rec.Byte(user::Type);
    if ((type == kUucpUser || type == kSmtpInterface) && UpperText(TrimRight(rec.Text(user::UucpName))) == wanted) {
      recordNr = uint16_t(i);
      return true;
    }
  }
  recordNr = kNilRecord;
  return false;
}

}  // namespace korv
