// A system directory with the five databases written byte by byte, and the texts the module
// shows or logs.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "core/log.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/database_chain.h"
#include "tdb/recfile.h"
#include "tests/support/tempdir.h"

namespace korv::test {

// The 26 bytes in front of the records.
inline std::string DbHeader(std::string_view text) {
  std::string h(1, static_cast<char>(text.size()));
  h += text;
  h.resize(25, '\x1A');
  return h + '\0';
}

template <class Rec>
std::string Bytes(const Rec& rec) {
  return std::string(rec.bytes.begin(), rec.bytes.end());
}

// What reaches standard output for a CP437 text.
inline std::string Console(const std::string& cp437) {
  return ConsoleIsUtf8() ? Cp437ToUtf8(cp437) : cp437;
}

inline std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd.Enter();
    Notes().clear();
    DbSetNotifier([](std::string_view text) { Notes().emplace_back(text); });
    LogSetFileName(cwd / "KORVANE.LOG");
  }
  void TearDown() override {
    DbCloseAll();
    DbSetNotifier(nullptr);
    LogClose();
  }

  // Writes a database file into the system directory: header and records as given.
  void WriteDb(const DatabaseFile& db, const std::string& records = "") {
    WriteDb(db, db.header, records);
  }
  void WriteDb(const DatabaseFile& db, std::string_view header, const std::string& records) {
    sys.Write(db.name, DbHeader(header) + records);
  }
  // All five files, empty except for the 26 group records.
  void WriteAll() {
    for (const DatabaseFile& db : kDatabaseFiles) WriteDb(db);
    std::string groups;
    for (int k = 0; k < kGroupCount; ++k) groups += Bytes(NewGroupRecord("Group"));
    WriteDb(kGroupFile, groups);
  }
  bool Open(DbUser user = DbUser::Utility) { return DbOpenAll(user, sys.path()); }
  // The system directory with empty databases, opened, under a configuration of zeros.
  void OpenSystem() {
    WriteAll();
    ASSERT_TRUE(Open());
    Config() = Configuration{};
  }
  // The same under the default configuration.
  void OpenDefaultSystem() {
    OpenSystem();
    ConfigSetDefaults(Config().record);
  }
  // Subscribes a user to an area: each record's chain gains the other.
  static void Subscribe(uint16_t userNr, uint16_t areaNr) {
    UserRecord u;
    AreaRecord a;
    UserRead(userNr, u);
    AreaRead(areaNr, a);
    ChainAdd(u, areaNr);
    ChainAdd(a, userNr);
    UserWrite(userNr, u);
    AreaWrite(areaNr, a);
  }

  std::string LogText() {
    LogClose();
    return cwd.Read("KORVANE.LOG");
  }

  TempDir sys;  // the system directory
  TempDir cwd;  // the current directory
};

}  // namespace korv::test
