/*
 * Opens the five record files of the system directory and gives typed, numbered access to their
 * records, all through the one shared DbState. DbOpenAll must run before any read or write: it
 * first finishes swaps that were interrupted, then opens the files in table order, locks the area
 * file, tops up the group file and caches which groups are writable. Reports go to the editor's
 * notifier when the editor is the user, and to the timed log otherwise. A failed area or list read
 * ends the run; the other reads return a blank record and false.
 */
#include "tdb/database.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/hostpath.h"
#include "core/failure.h"
#include "core/log.h"
#include "tdb/database_swap.h"
#include "tdb/recfile.h"
#include "core/text.h"

namespace korv {

namespace {

// Positions in kDatabaseFiles, which lists the files in their opening order.
enum DbIndex { kArea, kSubscr, kUser, kGroup, kList };
// Ties each DbIndex position to the matching file's record size, so reordering kDatabaseFiles
// fails to compile instead of reading one file with another file's record size.
static_assert(kDatabaseFiles[kArea].recordSize == kAreaBaseFile.recordSize &&
              kDatabaseFiles[kSubscr].recordSize == kSubscriptionFile.recordSize &&
              kDatabaseFiles[kUser].recordSize == kUserBaseFile.recordSize &&
              kDatabaseFiles[kGroup].recordSize == kGroupFile.recordSize &&
              kDatabaseFiles[kList].recordSize == kListServerFile.recordSize);

constexpr char kNilListRead[] = "Attempt to read NILRecordNr record!";
constexpr char kIntegrityError[] = "Detected database integrity error!! Run KRVUTIL DATABASE";
constexpr char kAreaFatal[] = "\a\a\aFatal: Area Database Integrity error, run Pack Databases in KrvUtil";
constexpr char kListFatal[] = "\a\a\aFatal: List Server Database Integrity error!";

struct DbState {
  // Indexed by DbIndex; a slot stays 0 until OpenOne has both opened the file and (for the area
  // file) locked it.
  std::array<int, kDatabaseFiles.size()> slots{};  // 0 = not open
  DbUser user = DbUser::Utility;
  // Bit n-1 is set while group n is not read-only; GroupWrite keeps it current after
  // BuildWritableGroups builds it.
  GroupSet writable = kAllGroups;
  DbNotifier notifier = nullptr;
  uint32_t readFailures = 0;  // reads of an existing record that failed since the open
};

DbState g_db;

int Slot(DbIndex i) { return g_db.slots[i]; }

// A record that cannot be read ends the run; a read error (not a short file) is logged first, so
// that the log says it was the disk and not the database.
[[noreturn]] void RecordFatal(DbIndex i, uint32_t n, const char* text) {
  // AreaRead and ListRead clear errno just before the read, so a zero errno here means the file
  // was only too short and nothing is logged.
  if (errno != 0)
    LogTimed("Unable to read record " + std::to_string(n) + " of " + kDatabaseFiles[i].name + ": " + std::strerror(errno));
  FatalExit(text);
}
const char* Name(DbIndex i) { return kDatabaseFiles[i].name; }

void Print(const std::string& cp437) { ConsoleWrite(cp437); }

bool NotFound(const RecSlotResult& r) {
  // Only ENOENT counts as missing; a permission or sharing error never leads the editor to create
  // a second file.
  return r.result == kRecOpenFailed && RecLastErrno() == ENOENT;
}

// The slot of a database file; only a file that truly is missing leads the editor on to the
// current directory and then to creating it.
int OpenOrCreate(const std::string& path, const DatabaseFile& db) {
  RecSlotResult r = RecOpen(path);
  if (r.result == kRecOk) return r.slot;
  // Readers and utilities stop at the first failure. The editor next tries the bare file name,
  // that is, the current directory.
  if (g_db.user != DbUser::Editor || !NotFound(r)) return 0;
  r = RecOpen(db.name);
  if (r.result == kRecOk) return r.slot;
  if (!NotFound(r)) return 0;
  // Creation happens at the system path, not in the current directory that was just searched.
  r = RecCreate(path, db.header, CreateMode::Exclusive);
  return r.result == kRecOk ? r.slot : 0;
}

bool OpenOne(DbIndex i, const std::string& dir) {
  const DatabaseFile& db = kDatabaseFiles[i];
  int slot = OpenOrCreate(dir + db.name, db);
  if (!slot) {
    Print("\xFE Cannot open " + dir + db.name + "\n");
    return false;
  }
  // Only the area file is locked. Its slot is closed here because it has not yet been stored in
  // g_db.slots, where DbCloseAll would find it.
  if (i == kArea && !RecLock(slot)) {
    Print("\r\xFE Cannot lock AREABASE.TDB\n");
    Print("\xFE " + RecFileName(slot) + " is held by another program (the editor, or a maintenance run); "
          "repeat the run when it has finished\n");
    RecClose(slot);
    return false;
  }
  // The slot is stored before the header check, so a header mismatch leaves the file for
  // DbOpenAll's DbCloseAll to close.
  g_db.slots[i] = slot;
  RecSetSize(slot, db.recordSize);
  if (RecGetHeader(slot) != db.header) {
    Print(std::string("\xFE Incompatible database type for ") + db.name + "\n");
    return false;
  }
  return true;
}

bool TopUpGroups(const std::string& dir) {
  // Appends group records from the current count plus one up to kGroupCount and leaves the
  // existing ones unchanged. A file that already holds kGroupCount records gets nothing. Only the
  // last group is described as holding auto-created areas.
  for (uint32_t n = static_cast<uint32_t>(RecCount(Slot(kGroup))) + 1; n <= kGroupCount; ++n) {
    GroupRecord rec = NewGroupRecord(n < kGroupCount ? "<no description>" : "Auto created Areas");
    if (!RecWrite(Slot(kGroup), n, rec.Span())) {
      Print("\xFE Cannot write " + dir + Name(kGroup) + "\n");
      return false;
    }
  }
  return true;
}

// Group 1 is bit 0; group 3 gives the value 4.
GroupSet GroupBit(uint32_t n) { return GroupSet{1} << (n - 1); }

// A group record that cannot be read counts as writable.
void BuildWritableGroups() {
  g_db.writable = kAllGroups;
  GroupRecord rec;
  for (uint32_t n = 1; n <= kGroupCount; ++n)
    if (RecRead(Slot(kGroup), n, rec.Span()) && rec.Byte(group::ReadOnly) != 0)
      g_db.writable &= ~GroupBit(n);
}

uint32_t Count(DbIndex i) { return static_cast<uint32_t>(RecCount(Slot(i))); }

std::string RecordText(DbIndex i, uint32_t n) {
  return "record " + std::to_string(n) + " of " + Name(i);
}

// Reads record n; a failure (other than of NIL) is reported under the routine's name.
bool ReadOrReport(DbIndex i, uint32_t n, std::span<uint8_t> buffer, const char* routine) {
  // NIL is refused without a report. A failed read is always reported, but it only counts as a
  // read failure when the record lies within the file.
  if (n == kNilRecord) return false;
  if (RecRead(Slot(i), n, buffer)) return true;
  if (n <= Count(i)) ++g_db.readFailures;
  DbReport(routine, "Cannot read " + RecordText(i, n));
  return false;
}

bool WriteOrReport(DbIndex i, uint32_t n, std::span<const uint8_t> buffer, const char* routine) {
  // The full check applies only to records past the end. With Count equal to kMaxRecords, writing
  // record kMaxRecords+1 is refused, while rewriting record kMaxRecords still goes ahead.
  if (n > Count(i) && Count(i) >= kMaxRecords) {
    DbReport(routine, std::string("Database full! ") + Name(i) + " holds " +
                          std::to_string(Count(i)) + " records");
    return false;
  }
  if (RecWrite(Slot(i), n, buffer)) return true;
  DbReport(routine, "Cannot write " + RecordText(i, n));
  return false;
}

uint16_t AppendOrReport(DbIndex i, std::span<const uint8_t> buffer, const char* routine) {
  // The new record's number is the count plus one, narrowed to 16 bits; kNilRecord signals
  // failure.
  uint32_t n = Count(i) + 1;
  return WriteOrReport(i, n, buffer, routine) ? static_cast<uint16_t>(n) : kNilRecord;
}

template <class Rec>
Rec BlankRecord(uint32_t deleted, uint32_t link) {
  Rec rec;
  rec.SetByte(deleted, 1);
  rec.SetWord(link, kNilRecord);
  return rec;
}

}  // namespace

void DbSetNotifier(DbNotifier fn) { g_db.notifier = fn; }

uint32_t DbReadFailures() { return g_db.readFailures; }

// In the editor, a report with no notifier set is dropped. Other users log it with the routine's
// name in brackets.
void DbReport(std::string_view routine, std::string_view text) {
  if (g_db.user == DbUser::Editor) {
    if (g_db.notifier) g_db.notifier(text);
    return;
  }
  LogTimed("[" + std::string(routine) + "] " + std::string(text));
}

void DbIntegrityError() {
  // Only the editor is told; every other user gets nothing from this call.
  if (g_db.user == DbUser::Editor && g_db.notifier) g_db.notifier(kIntegrityError);
}

bool DbOpenAll(DbUser user, std::string_view systemPath) {
  // Closing first allows a repeated open. Any failure below closes every file that was opened
  // along the way.
  DbCloseAll();
  g_db.user = user;
  g_db.readFailures = 0;
  // The directory is trimmed and ends in a separator, so file names can be appended to it
  // directly.
  const std::string dir = WithTrailingSeparator(TrimRight(systemPath));
  if (!DbCompleteInterruptedSwaps(dir)) return false;
  for (DbIndex i : {kArea, kSubscr, kUser, kGroup, kList}) {
    if (!OpenOne(i, dir)) {
      DbCloseAll();
      return false;
    }
  }
  if (!TopUpGroups(dir)) {
    DbCloseAll();
    return false;
  }
  BuildWritableGroups();
  return true;
}

void DbCloseAll() {
  for (DbIndex i : {kSubscr, kUser, kGroup, kList}) {
    RecClose(Slot(i));
    g_db.slots[i] = 0;
  }
  // The area file is unlocked before it is closed, and only when it is open.
  if (Slot(kArea)) {
    RecUnlock(Slot(kArea));
    RecClose(Slot(kArea));
    g_db.slots[kArea] = 0;
  }
}

// The index is a position in kDatabaseFiles. An index out of range, or a file that is not open,
// gives an empty string.
std::string DbFileName(size_t index) {
  return index < g_db.slots.size() && g_db.slots[index] ? RecFileName(g_db.slots[index]) : std::string();
}

GroupSet WritableGroups() { return g_db.writable; }

uint32_t AreaCount() { return Count(kArea); }
uint32_t SubscrCount() { return Count(kSubscr); }
uint32_t UserCount() { return Count(kUser); }
uint32_t ListServerCount() { return Count(kList); }

// NIL gives a deleted blank record and false. Any other unreadable record ends the run, so true is
// the only other result.
bool AreaRead(uint32_t n, AreaRecord& rec) {
  if (n == kNilRecord) {
    rec = BlankRecord<AreaRecord>(area::Deleted, area::FirstSubscription);
    return false;
  }
  errno = 0;
  if (!RecRead(Slot(kArea), n, rec.Span())) RecordFatal(kArea, n, kAreaFatal);
  return true;
}

bool UserRead(uint32_t n, UserRecord& rec) {
  if (ReadOrReport(kUser, n, rec.Span(), "UserRead")) return true;
  // A failed read hands back a deleted record whose subscription link is NIL, so the caller's
  // chain walk stops.
  rec = BlankRecord<UserRecord>(user::Deleted, user::FirstSubscription);
  return false;
}

bool SubscrRead(uint32_t n, SubscriptionRecord& rec) {
  if (ReadOrReport(kSubscr, n, rec.Span(), "SubscrRead")) return true;
  rec = NewSubscriptionRecord(kNilRecord);
  return false;
}

bool GroupRead(uint32_t n, GroupRecord& rec) {
  if (ReadOrReport(kGroup, n, rec.Span(), "GroupRead")) return true;
  rec = GroupRecord{};
  return false;
}

bool ListRead(uint32_t n, ListRecord& rec) {
  // On NIL, only the next link is reset; the rest of rec keeps whatever it held before.
  if (n == kNilRecord) {
    DbReport("ListRead", kNilListRead);
    rec.SetNext(kNilRecord);
    return false;
  }
  errno = 0;
  if (!RecRead(Slot(kList), n, rec.Span())) RecordFatal(kList, n, kListFatal);
  return true;
}

bool AreaWrite(uint32_t n, const AreaRecord& rec) {
  return WriteOrReport(kArea, n, rec.Span(), "AreaWrite");
}

bool UserWrite(uint32_t n, const UserRecord& rec) {
  return WriteOrReport(kUser, n, rec.Span(), "UserWrite");
}

bool SubscrWrite(uint32_t n, const SubscriptionRecord& rec) {
  return WriteOrReport(kSubscr, n, rec.Span(), "SubscrWrite");
}

bool GroupWrite(uint32_t n, const GroupRecord& rec) {
  if (!WriteOrReport(kGroup, n, rec.Span(), "GroupWrite")) return false;
  // Clears the group's bit and then removes it again if the record is read-only, so the cached set
  // matches the record just written.
  if (n >= 1 && n <= kGroupCount) {
    g_db.writable |= GroupBit(n);
    if (rec.Byte(group::ReadOnly) != 0) g_db.writable &= ~GroupBit(n);
  }
  return true;
}

bool ListWrite(uint32_t n, const ListRecord& rec) {
  return WriteOrReport(kList, n, rec.Span(), "ListWrite");
}

uint16_t AreaAppend(const AreaRecord& rec) { return AppendOrReport(kArea, rec.Span(), "AreaAppend"); }
uint16_t UserAppend(const UserRecord& rec) { return AppendOrReport(kUser, rec.Span(), "UserAppend"); }
uint16_t SubscrAppend(const SubscriptionRecord& rec) {
  return AppendOrReport(kSubscr, rec.Span(), "SubscrAppend");
}
uint16_t ListAppend(const ListRecord& rec) { return AppendOrReport(kList, rec.Span(), "ListAppend"); }

// Links a new record after record n. recN must hold record n, because its next link is copied into
// added before added is appended. If rewriting n fails, recN in memory gets its old link back, and
// the appended record stays in the file with no record pointing to it.
uint16_t ListInsertAfter(uint32_t n, ListRecord& recN, ListRecord& added) {
  if (n == 0 || n > ListServerCount()) return kNilRecord;
  added.SetNext(recN.Next());
  uint16_t m = ListAppend(added);
  if (m == kNilRecord) return kNilRecord;
  const uint16_t oldNext = recN.Next();
  recN.SetNext(m);
  if (ListWrite(n, recN)) return m;
  recN.SetNext(oldNext);
  return kNilRecord;
}

}  // namespace korv
