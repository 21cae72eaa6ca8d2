/*
 * Keeps an index of mailing list definitions under case-insensitive CRC keys of their list and
 * area names, rebuilt wholesale by ListIndexBuild. ListFindByName walks the entries in record
 * order and confirms each key match against the stored record.
 */
#include "tdb/listindex.h"

#include <vector>

#include "tdb/database.h"
#include "core/crc32.h"
#include "core/text.h"

namespace korv {

namespace {

struct Entry {
  uint32_t nameKey;
  uint32_t areaKey;
  uint16_t recordNr;
};

std::vector<Entry> g_lists;

uint32_t Key(const std::string& text) {
  std::string upper = UpperText(text);
  // Keys are CRC-32 of the upper-cased text starting from 0xFFFFFFFF, so names differing only in
  // letter case share a key.
  return Crc32Update(0xFFFFFFFFu, upper.data(), upper.size());
}

}  // namespace

void ListIndexBuild() {
  g_lists.clear();
  ListRecord rec;
  const uint32_t count = ListServerCount();
  // Stops at kMaxIndexedLists entries; list headers after that are not indexed.
  for (uint32_t i = 1; i <= count && g_lists.size() < kMaxIndexedLists; ++i) {
    if (!ListRead(i, rec) || rec.Byte(list::Deleted) || rec.Byte(list::Kind) != kListHeader) continue;
    g_lists.push_back({Key(rec.Text(list::ListName)), Key(rec.Text(list::AreaName)), uint16_t(i)});
  }
}

std::vector<uint16_t> ListIndexRecords() {
  std::vector<uint16_t> records;
  for (const Entry& e : g_lists) records.push_back(e.recordNr);
  return records;
}

bool ListFindByName(std::string& name, FoundList& found) {
  const std::string upper = UpperText(name);
  const uint32_t key = Key(name);
  for (const Entry& e : g_lists) {
    // A key can match another name: the stored name decides.
    if (e.nameKey != key || !ListRead(e.recordNr, found.record)) continue;
    if (UpperText(found.record.Text(list::ListName)) != upper) continue;
    // The first entry whose stored name matches decides: an inactive list returns false without
    // trying later entries.
    if (found.record.Byte(list::Active) == 0) return false;
    found.recordNr = e.recordNr;
    name = found.record.Text(list::ListName);
    return true;
  }
  return false;
}

}  // namespace korv
