// CHECK: every kind of damage the other operations refuse or repair is named with the command
// that repairs it, a sound system passes, and not a byte or a modification time changes.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include "fixtures/jam_fixture.h"
#include "fixtures/msgdir_fixture.h"
#include "fixtures/squish_fixture.h"
#include "msgbase/jam_layout.h"
#include "msgbase/squish_layout.h"
#include "tests/support/tempdir.h"
#include "tests/tdb/database_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/check_report.h"
#include "util/driver.h"

namespace korv::util {
namespace {

// Writes v into four bytes starting at `at`, low byte first, overwriting in place. It never grows
// the string, so b must already hold at + 4 bytes. For example, v = 0x0FFFF0 gives the bytes F0 FF
// 0F 00.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// The files of the three bases as the damage sees them; an empty text removes the file.
struct Bases {
  // Keyed by path in the system directory, such as "sq.SQD" or "msg/002.MSG". A damage may add a
  // name SetUp never wrote, and the damage loop deletes such files again.
  std::map<std::string, std::string> files;
  // Filled by SetUp from the fixture writers and only read by the damages, to aim at a particular
  // frame or header.
  std::vector<uint32_t> frames, headers;  // Squish frame and JAM header offsets
  // A name not yet present gets an empty text, which Store takes as a file to delete unless the
  // damage fills it.
  std::string& operator[](const std::string& name) { return files[name]; }
};

// One case of EveryDamageIsNamedWithItsRepair: `apply` edits the files in memory.
struct Damage {
  const char* name;
  void (*apply)(Bases& b);
  const char* named;  // the problem line holds this
};

// The files copied into Bases and written back after every damage; the *.MSG directory files are
// not among them.
const char* const kBaseFiles[] = {"sq.SQD", "sq.SQI", "jam.JHR", "jam.JDT", "jam.JDX", "jam.JLR"};

class CheckTest : public test::AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    std::filesystem::create_directory(sys / "msg");
    fixture::MsgDirOptions o;
    o.messages = 4;
    const std::vector<fixture::FixtureMessage> messages = fixture::MakeMessages(o);
    for (const auto& m : messages) fixture::WriteMsgFile(sys / "msg/", m);
    // A Squish base of seven messages with freeEvery 3. The sound test expects its chain to hold
    // 5, so the areas total 4 + 5 + 4 = 13 messages.
    fixture::SquishOptions sq;
    sq.freeEvery = 3;
    bases.frames = fixture::WriteSquishBase(sys / "sq", fixture::MakeMessages({7}), sq);
    bases.headers = fixture::WriteJamBase(sys / "jam", messages);
    // Thirty-two zero bytes are two whole 16-byte records, so the size rule holds until a damage
    // cuts the file to 20.
    sys.Write("jam.JLR", std::string(32, '\0'));
    // Copied after every writer has run, so these are the sound bytes each damage starts from and
    // each restore writes back.
    for (const char* f : kBaseFiles) bases[f] = sys.Read(f);
    // Appended in this order; the database damages below refer to areas 1 and 3 by number.
    AddArea("MSG.ECHO", 1, "msg");
    AddArea("SQ.ECHO", 2, "sq");
    AddArea("JAM.ECHO", 3, "jam");
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    // Two users; the subscriptions that follow give the subscription chains the database damages
    // break.
    for (int i = 0; i < 2; ++i) UserAppend(u);
    Subscribe(1, 2);
    Subscribe(2, 3);
  }
  // Each non-empty text is written whole and each empty one deletes its file, so unchanged files
  // get new modification times too.
  void Store() {
    for (auto& [name, bytes] : bases.files) {
      if (bytes.empty()) std::remove((sys / name).c_str());
      else sys.Write(name, bytes);
    }
  }
  // Every file of the system directory: bytes and modification time.
  std::map<std::string, std::pair<std::string, int64_t>> Snapshot() {
    std::map<std::string, std::pair<std::string, int64_t>> files;
    // The walk is recursive, so the msg/ files are covered; directories are skipped, including the
    // one the unreadable-file test puts in a file's place.
    for (const auto& e : std::filesystem::recursive_directory_iterator(sys.path())) {
      if (!e.is_regular_file()) continue;
      struct stat st {};
      stat(e.path().c_str(), &st);
      // The key is the path with the system directory's prefix cut off, the form passed back to
      // sys.Read.
      const std::string name = e.path().string().substr(sys.path().size());
      // In nanoseconds: 5 s and 7 ns gives 5000000007, so a rewrite of the same bytes within one
      // second still shows.
      files[name] = {sys.Read(name), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return files;
  }
  // Runs the check and expects it to have changed nothing.
  int Check() {
    const auto before = Snapshot();
    const int code = UtilCheckAll(kAllGroups);
    // Map equality compares names, bytes and times together, so a file added, removed, rewritten
    // or touched fails this check.
    EXPECT_TRUE(Snapshot() == before);
    return code;
  }
  Bases bases;
};

TEST_F(CheckTest, ASoundSystemPasses) {
  EXPECT_EQ(Check(), kCheckSound);
  const std::string log = LogText();
  // "[Check]" opens the problem lines these tests look for, so no such line may appear.
  EXPECT_EQ(log.find("[Check]"), std::string::npos) << log;
  EXPECT_NE(log.find("         SQ.ECHO: 5 messages, sound\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("         JAM.ECHO: 4 messages, sound\r\n"), std::string::npos) << log;
  // 4 *.MSG, 5 Squish and 4 JAM messages make 13.
  EXPECT_NE(log.find("Checked 13 messages in 3 areas; 0 problems found."), std::string::npos) << log;
}

TEST_F(CheckTest, EveryDamageIsNamedWithItsRepair) {
  // Each damage is applied to a fresh copy of the sound files, so no case depends on an earlier
  // one. Squish index records are 12 bytes: 5 messages make 60 bytes, cutting 12 leaves 4 records,
  // and cutting 5 leaves a partial one. JDX records are 8 bytes and the log counts them from 1, so
  // the dword at 2 * 8 + 4 lies in record 3.
  const Damage damages[] = {
      // Squish
      {"free chain loops", [](Bases& b) {
         std::string& d = b["sq.SQD"];
         // Reads three bytes at offset 112 as a little-endian frame offset. The four bytes copied
         // over that frame's next link come from the header's first-free field.
         const uint32_t firstFree = uint8_t(d[112]) | uint8_t(d[113]) << 8 | uint8_t(d[114]) << 16;
         d.replace(firstFree + sqframe::Next, 4, d.substr(sqbase::FirstFree, 4));  // its next is itself
       },
       "sq.SQD after the frame at offset"},
      {"last frame beyond the file", [](Bases& b) { Put32(b["sq.SQD"], sqbase::LastFrame, 0x0FFFF0); },
       "sq.SQD header: chain offset 1048560 outside the frames; no command repairs it"},
      {"frame with a wrong id", [](Bases& b) { b["sq.SQD"][b.frames.back()] = 'X'; },
       "frame with a wrong identifier; no command repairs it"},
      {"last frame not at the chain's end", [](Bases& b) { Put32(b["sq.SQD"], sqbase::LastFrame, b.frames[0]); },
       "last frame of the message chain is not at offset"},
      {"impossible message count", [](Bases& b) { Put32(b["sq.SQD"], sqbase::NumMsgs, 0x10000); },
       "65536 messages cannot fit; repair with INDEX"},
      {"count the chain disagrees with", [](Bases& b) { Put32(b["sq.SQD"], sqbase::NumMsgs, 4); },
       "counts 4 messages, the message chain holds 5; repair with INDEX"},
      {"end of frames past the file", [](Bases& b) { Put32(b["sq.SQD"], sqbase::EndFrame, 0x100000); },
       "end of frames 1048576 outside the file; repair with INDEX"},
      {"frame header length", [](Bases& b) { b["sq.SQD"][sqbase::FrameHeaderLength] = 30; },
       "frame header length 30; no command repairs it"},
      {"next link far away", [](Bases& b) { Put32(b["sq.SQD"], b.frames[0] + sqframe::Next, 999999); },
       "message chain leaves the frames or loops; no command repairs it"},
      {"truncated index", [](Bases& b) { b["sq.SQI"].resize(b["sq.SQI"].size() - 5); },
       "sq.SQI: index file ends in a partial record; repair with INDEX"},
      {"index in another order", [](Bases& b) { std::swap_ranges(&b["sq.SQI"][0], &b["sq.SQI"][12], &b["sq.SQI"][12]); },
       "sq.SQI record 1: names the frame at offset"},
      {"index record missing", [](Bases& b) { b["sq.SQI"].resize(b["sq.SQI"].size() - 12); },
       "sq.SQI: 4 records for 5 messages; repair with INDEX"},
      {"index missing", [](Bases& b) { b["sq.SQI"].clear(); }, "sq.SQI: index file missing; repair with INDEX"},
      {"backup of an interrupted purge", [](Bases& b) { b["sq.XXD"] = "old"; },
       "sq.XXD: backup left by an interrupted purge; no command repairs it"},
      {"interrupted rewrite", [](Bases& b) { b["jam.$$S"] = "intent"; },
       "jam.$$S: a rewrite of the base was interrupted"},
      // JAM
      {"no signature", [](Bases& b) { b["jam.JHR"][0] = 'X'; }, "jam.JHR: no signature; no command repairs it"},
      {"partial index record", [](Bases& b) { b["jam.JDX"] += "abc"; },
       "jam.JDX: index file ends in a partial record; repair with INDEX"},
      {"index past the header file", [](Bases& b) { Put32(b["jam.JDX"], 2 * 8 + 4, 0x100000); },
       "jam.JDX record 3: names no message header (at offset 1048576); repair with INDEX"},
      {"index names the wrong message", [](Bases& b) { Put32(b["jam.JDX"], 4, b.headers[1]); },
       "jam.JDX record 1: names message 2 for number 1; repair with INDEX"},
      {"numbers out of order", [](Bases& b) { Put32(b["jam.JHR"], b.headers[2] + jamhdr::MsgNum, 1); },
       "message numbers out of order; repair with RENUMJAM"},
      {"number beyond what the header file holds",
       [](Bases& b) { Put32(b["jam.JHR"], b.headers[3] + jamhdr::MsgNum, 4000000000u); },
       "jam.JHR message 4000000000 at offset"},
      {"text past the text file", [](Bases& b) { Put32(b["jam.JHR"], b.headers[1] + jamhdr::TextOffset, 0x10000000); },
       "jam.JDT for message 2: text at offset 268435456 runs past the end of the file"},
      {"subfields past the header file", [](Bases& b) { Put32(b["jam.JHR"], b.headers[3] + jamhdr::SubfieldLength, 0x10000000); },
       "jam.JHR after offset"},
      {"subfield longer than its header's", [](Bases& b) { Put32(b["jam.JHR"], b.headers[1] + jamhdr::kSize + 4, 0x1000); },
       "damaged message header passed over; no command repairs it"},
      {"header without signature", [](Bases& b) { b["jam.JHR"][b.headers[2]] = 'j'; },
       "jam.JHR between offsets"},
      {"active count", [](Bases& b) { Put32(b["jam.JHR"], jambase::ActiveMsgs, 9); },
       "jam.JHR header: counts 9 active messages, the file holds 4; repair with PURGE"},
      {"index file missing", [](Bases& b) { b["jam.JDX"].clear(); }, "jam.JDX: index file missing; repair with INDEX"},
      {"last-read file cut short", [](Bases& b) { b["jam.JLR"].resize(20); },
       "jam.JLR: size is no multiple of 16 bytes"},
      // *.MSG
      {"two files of one number", [](Bases& b) { b["msg/002.MSG"] = std::string(300, 'x'); },
       "a second file of message 2; no command repairs it"},
      {"file shorter than a header", [](Bases& b) { b["msg/9.MSG"] = "short"; },
       "9.MSG: shorter than a message header (5 bytes)"},
      {"LASTREAD of an odd size", [](Bases& b) { b["msg/LASTREAD"] = "abc"; },
       "LASTREAD: size 3 is no whole number of words"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // The damage goes to a copy, so `bases` keeps the sound bytes for the restore.
    Bases damaged = bases;
    d.apply(damaged);
    // The swap puts the damaged files where Store reads them without copying the maps again.
    bases.files.swap(damaged.files);
    Store();
    // Check itself fails the case if the check changed any file.
    EXPECT_EQ(Check(), kCheckDamaged);
    const std::string log = LogText();
    EXPECT_NE(log.find(d.named), std::string::npos) << log;
    // The log accumulates, so deleting it keeps the next case from matching this case's line.
    std::remove((cwd / "KORVANE.LOG").c_str());
    // The swap returns the sound files to `bases`; damaged.files keeps every name, including the
    // ones the damage added.
    bases.files.swap(damaged.files);
    // Added names, such as a purge backup, an intent file or a second *.MSG, have no sound text,
    // so they are deleted here rather than by Store.
    for (const auto& [name, bytes] : damaged.files)
      if (!bases.files.count(name)) std::remove((sys / name).c_str());
    // Rewrites every base file, including those a damage cleared or cut short.
    Store();
  }
  // Shows that the restores left a sound system behind.
  EXPECT_EQ(Check(), kCheckSound);
}

// A directory where a base file should be is a file that cannot be read: the check names it and
// ends with "could not run", never "damage found".
TEST_F(CheckTest, AFileThatCannotBeReadIsNamedAndExitsTwo) {
  for (const char* file : {"sq.SQI", "jam.JDX", "jam.JDT"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove(sys / file);
    // A directory cannot be read as the file, so the check expects kCheckFailed even though no
    // other damage exists.
    std::filesystem::create_directory(sys / file);
    EXPECT_EQ(Check(), kCheckFailed);
    EXPECT_NE(LogText().find("[Check] Unable to read " + (sys / file)), std::string::npos) << LogText();
    std::remove((cwd / "KORVANE.LOG").c_str());
    std::filesystem::remove(sys / file);
    // bases[file] still holds the sound bytes taken in SetUp.
    sys.Write(file, bases[file]);
  }
  EXPECT_EQ(Check(), kCheckSound);
}

TEST_F(CheckTest, DamagedDatabasesAreNamed) {
  const struct {
    const char* name;
    void (*apply)();
    const char* named;
  } damages[] = {
      {"user's chain points to itself", [] {
         UserRecord u;
         UserRead(1, u);
         SubscriptionRecord rec;
         SubscrRead(u.Word(user::FirstSubscription), rec);
         // The first subscription's next is set to its own number, so the chain becomes a loop of
         // one record.
         rec.SetNext(u.Word(user::FirstSubscription));
         SubscrWrite(u.Word(user::FirstSubscription), rec);
       }, "the subscription chain of user 1 is broken; repair with DATABASE"},
      {"area names no user", [] {
         AreaRecord a;
         AreaRead(3, a);
         // SetUp appended only two users, so record 9 does not exist.
         ChainAdd(a, 9);
       }, "the chain of area 3 names record 9, which does not exist; repair with DATABASE"},
      {"subscription on one side only", [] {
         AreaRecord a;
         AreaRead(1, a);
         // User 2 is added to area 1's chain only; the user's own chain stays as it was.
         ChainAdd(a, 2);
         AreaWrite(1, a);
       }, "user 2 in area 1 is in the area's chain but not in the user's; repair with DATABASE"},
      {"list member chain loops", [] {
         ListRecord header = NewListHeader();
         // The header is appended as record 1 and the member copied from it as record 2, so a next
         // of 2 makes the member point at itself.
         header.SetNext(2);
         ListAppend(header);
         ListRecord member = header;
         member.SetByte(list::Kind, kFidoMember);
         ListAppend(member);  // its Next is itself
       }, "LISTSERV.TDB record 1: the member chain of the list is broken; repair with DATABASE"},
  };
  // The sound bytes of every database file, taken before any damage, for writing back after each
  // case.
  std::map<std::string, std::string> sound;
  for (const DatabaseFile& db : kDatabaseFiles) sound[db.name] = sys.Read(db.name);
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    d.apply();
    EXPECT_EQ(Check(), kCheckDamaged);
    const std::string log = LogText();
    EXPECT_NE(log.find(d.named), std::string::npos) << log;
    std::remove((cwd / "KORVANE.LOG").c_str());
    for (const auto& [name, bytes] : sound) sys.Write(name, bytes);  // in place: the files stay open
  }
  // A trailing partial record, checked last because nothing restores it afterwards.
  sys.Write("USERBASE.TDB", sys.Read("USERBASE.TDB") + "partial");
  EXPECT_EQ(Check(), kCheckDamaged);
  EXPECT_NE(LogText().find("USERBASE.TDB: ends in a partial record; repair with DATABASE"), std::string::npos);
}

// The program on a demo system: the exit code tells a sound system, damage and a check that could
// not read everything; the problem lines reach standard output like every log line.
TEST(CheckProgramTest, ExitCodeTellsWhatWasFound) {
  test::TempDir demo;
  // KRVDEMO builds the demo system in the temporary directory; the test stops if it fails.
  ASSERT_EQ(std::system((std::string(KRVDEMO) + " '" + demo.path() + "' >/dev/null").c_str()), 0);
  const struct {
    const char* name;
    void (*apply)(const test::TempDir& d);
    int code;
    const char* printed;
  } cases[] = {
      {"sound", [](const test::TempDir&) {}, 0, "Checked 30 messages in 6 areas; 0 problems found."},
      {"damaged", [](const test::TempDir& d) { d.Write("echo/fido.tech.SQI", d.Read("echo/fido.tech.SQI") + "x"); },
       1, "fido.tech.SQI: index file ends in a partial record; repair with INDEX\n         FIDO.TECH: 5 messages, 1 problem"},
      {"unreadable", [](const test::TempDir& d) {
         std::filesystem::remove_all(d / "echo/net280.local");
         d.Write("echo/net280.local", "a file where the directory belongs");
       }, 2, "NET280.LOCAL: 0 messages, not read to its end"},
  };
  // Cases are not undone, so the unreadable case runs with the damaged index still in place and
  // still expects 2: a check that could not read everything takes that code even with damage
  // found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.apply(demo);
    // Runs from the demo directory with no input, with standard output and error both captured in
    // out.txt.
    const std::string run = "cd '" + demo.path() + "' && " KRVUTIL " check </dev/null >out.txt 2>&1";
    const int status = std::system(run.c_str());
    // A run ended by a signal gives -1, which matches no expected code.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
    EXPECT_NE(demo.Read("out.txt").find(c.printed), std::string::npos) << demo.Read("out.txt");
  }
}

}  // namespace
}  // namespace korv::util
