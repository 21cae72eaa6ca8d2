// Packing the list server database: each list header followed by its members in chain order,
// written to TMPLIST.TDB with every link pointing at the record written after it.
#include <cmath>

#include "core/log.h"
#include "tdb/database.h"
#include "util/pack_state.h"
#include "tdb/recfile.h"

namespace korv {

namespace {

// The members of the list whose header is record `header`, in chain order; a chain that
// leaves the file, loops or runs into another header ends there, with a log line.
std::vector<ListRecord> Members(uint32_t header, const ListRecord& head, uint32_t count) {
  std::vector<ListRecord> members;
  std::vector<bool> seen(size_t(count) + 1, false);
  seen[header] = true;
  for (uint32_t next = head.Next(); next != kNilRecord;) {
    ListRecord member;
    if (next == 0 || next > count || seen[next] || !ListRead(next, member) || member.Byte(list::Kind) == kListHeader) {
      LogTimed("[PackDatabases] The member chain of list record " + std::to_string(header) +
               " is broken at record " + std::to_string(next) + "; the rest of it is left out");
      break;
    }
    seen[next] = true;
    members.push_back(member);
    next = member.Next();
  }
  return members;
}

}  // namespace

bool PackLists(PackState& s) {
  PackWindow& w = *s.window;
  w.Mark(PackStep::kPackLists, kMarkRunning);
  s.oldLists = ListServerCount();
  uint32_t written = 0;
  auto write = [&](ListRecord& rec, bool linked) {
    rec.SetNext(linked ? uint16_t(written + 2) : kNilRecord);
    return RecWrite(s.listSlot, ++written, rec.Span());
  };
  ListRecord rec;
  for (uint32_t i = 1; i <= s.oldLists; ++i) {
    if (w.Aborted()) return false;
    w.Status(PackStep::kPackLists, std::to_string(100 * i / s.oldLists) + "%");
    if (!ListRead(i, rec) || rec.Byte(list::Deleted) || rec.Byte(list::Kind) != kListHeader) continue;
    std::vector<ListRecord> members = Members(i, rec, s.oldLists);
    if (!write(rec, !members.empty())) return false;
    for (size_t m = 0; m < members.size(); ++m)
      if (!write(members[m], m + 1 < members.size())) return false;
  }
  s.newLists = written;
  return true;
}

}  // namespace korv
