// The five databases: areas, subscriptions, users, group descriptions and mailing lists.
// They are opened together at start, AREABASE.TDB locked for the whole run, and records are
// read and written one at a time into the caller's buffers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tdb/database_chain.h"
#include "tdb/database_records.h"
#include "tdb/database_sets.h"
#include "tdb/recfile.h"

namespace korv {

// Who opens the databases. The editor creates missing files and shows integrity problems in
// message boxes; the utility and the tester log problems and keep quiet about broken chains.
enum class DbUser { Editor, Utility };

// Shows a text to the operator (the screen installs a message box). Without one, nothing shows.
using DbNotifier = void (*)(std::string_view text);
void DbSetNotifier(DbNotifier fn);

// Opens the five files in systemPath (trailing blanks removed) and checks their headers; fills
// GRPDESCR.TDB up to 26 records. Prints its own failure and closes whatever it opened then.
bool DbOpenAll(DbUser user, std::string_view systemPath);
// Closes the files that are open; the AREABASE.TDB lock is released before its close.
void DbCloseAll();
// Reads of an existing record that failed (a disk error, a file cut short) since the open: a
// rewrite that met one must not replace anything, since it saw less than there is.
uint32_t DbReadFailures();
// The name an open database was opened under, by its place in kDatabaseFiles; empty when closed.
std::string DbFileName(size_t index);

// Groups whose record is not read-only; built at open, kept up to date by GroupWrite.
GroupSet WritableGroups();

// Record counts (a trailing partial record is not counted). The list server base's count has
// a longer name: ListCount is the pick list's.
uint32_t AreaCount();
uint32_t SubscrCount();
uint32_t UserCount();
uint32_t ListServerCount();

// Reads of NIL give a blank record (Deleted 1, NIL links) and false without touching the file.
// An area or list record that cannot be read ends the program through FatalExit; the other
// files report the failure and give the blank record.
bool AreaRead(uint32_t n, AreaRecord& rec);
bool UserRead(uint32_t n, UserRecord& rec);
bool SubscrRead(uint32_t n, SubscriptionRecord& rec);
bool GroupRead(uint32_t n, GroupRecord& rec);
// NIL also reports "Attempt to read NILRecordNr record!" and sets only Next (to NIL).
bool ListRead(uint32_t n, ListRecord& rec);

// Writing record count + 1 appends. Every append is refused once the file holds kMaxRecords
// records, so no record number reaches NIL; failures are reported and the file stays as it was.
bool AreaWrite(uint32_t n, const AreaRecord& rec);
bool UserWrite(uint32_t n, const UserRecord& rec);
bool SubscrWrite(uint32_t n, const SubscriptionRecord& rec);
bool GroupWrite(uint32_t n, const GroupRecord& rec);
bool ListWrite(uint32_t n, const ListRecord& rec);

// The new record's number, or NIL when it was refused or could not be written.
uint16_t AreaAppend(const AreaRecord& rec);
uint16_t UserAppend(const UserRecord& rec);
uint16_t SubscrAppend(const SubscriptionRecord& rec);
uint16_t ListAppend(const ListRecord& rec);

// Appends `added` into the chain right after record n (held by the caller as recN): added
// takes recN's Next, recN then points at added and is written back. The new number, or NIL
// (recN unchanged) when nothing could be inserted.
uint16_t ListInsertAfter(uint32_t n, ListRecord& recN, ListRecord& added);

// A problem with a database: a message box for the editor, "[routine] text" in the log otherwise.
void DbReport(std::string_view routine, std::string_view text);
// A broken chain: the editor shows "Detected database integrity error!! Run KRVUTIL DATABASE";
// the utility keeps quiet.
void DbIntegrityError();

}  // namespace korv
