// The AREAS.BBS and Squish-style exports: the files written, the work file, the round trip
// through the imports, and the command line.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "confedit/area_export.h"
#include "confedit/area_import.h"
#include "platform/faults.h"
#include "tests/confedit/area_fixture.h"

namespace korv {
namespace {

using namespace confedit;
using test::AreaSystemTest;
using test::RecordingView;
using test::TempDir;

// A fixed timestamp handed to both text builders, so each golden header contains the same line and
// the whole output can be compared byte for byte.
const std::string kDate = "13 Dec 26  06:00:00";

class Export : public AreaSystemTest {
 protected:
  // The configuration fields set below feed the exports. Origin and sysop form the first AREAS.BBS
  // line "Our origin ! Sy Sop". The netmail and dupe paths become the NetArea and DupeArea lines.
  // The auto-create path is what base-type-0 areas get as their path in the Squish-style output:
  // PASS and LOCAL both show "/auto/".
  void SetUp() override {
    AreaSystemTest::SetUp();
    Config().record.SetText(cfg::Origin(1), "Our origin");
    Config().record.SetText(cfg::SysopName, "Sy Sop");
    Config().record.SetText(cfg::NetmailPath, "/net/");
    Config().record.SetText(cfg::AutoCreatePath, "/auto/");
    // With dupe type 2 the DupeArea line carries "-$", the same flag that the base-type-2 area SQ
    // gets.
    Config().record.SetByte(cfg::DupemailType, 2);
    Config().record.SetText(cfg::DupemailPath, "/dupes");
  }
  // Builds an area from the configuration's defaults in group A (bit 1), appends it, and returns
  // its number. A keep or days value of 0 is left out of the Squish-style line: MSG.AREA (100, 0)
  // gives only "-m100", and SQ (0, 30) gives only "-$d30".
  uint16_t Area(const std::string& tag, uint8_t type, const std::string& path, uint16_t keep = 0, uint16_t days = 0) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, tag);
    a.SetByte(area::FidoBaseType, type);
    a.SetText(area::FidoPath, path);
    a.SetDword(area::Groups, 1);
    a.SetWord(area::FidoLimit, keep);
    a.SetWord(area::FidoAge, days);
    return AreaAppend(a);
  }
  // Fails the test unless the chain operation reports Done, so the later link lists rest on real
  // subscriptions.
  void Link(uint16_t areaNr, uint16_t userNr) { ASSERT_EQ(Connect(areaNr, userNr), ChainResult::Done); }
};

TEST_F(Export, GoldenFilesOfBothFormats) {
  // Three Fido users for the links: a point, its node, and a node in another zone. The UUCP user
  // added next is never linked, so it does not appear in any output.
  const uint16_t point = AddFido("2:280/1.5"), node = AddFido("2:280/1"), other = AddFido("1:100/3");
  AddUucp("uusys");
  const uint16_t msg = Area("MSG.AREA", 1, "/msg/", 100, 0);
  Link(msg, point);
  // The golden line shows this link abbreviated: 2:280/1 written after 2:280/1.5 shares zone and
  // net, so only its node number "1" is written.
  Link(msg, node);  // right after its own point
  Link(msg, other);
  const uint16_t sq = Area("SQ", 2, "/sq/base", 0, 30);
  AreaRecord a;
  AreaRead(sq, a);
  // Origin AKA 2 is written as "-p2:280/200". Of the SEEN-BY set {1,2,3}, only the two AKAs other
  // than the origin's appear as "-+" entries.
  a.SetByte(area::OriginAka, 2);
  AkaSet akas{};
  AkaSetAdd(akas, 1);
  AkaSetAdd(akas, 2);
  AkaSetAdd(akas, 3);
  a.SetSeenByAkas(akas);
  AreaWrite(sq, a);
  // JAM base (type 3), keep 5, days 5. It gets a "!" prefix in AREAS.BBS, and in the Squish-style
  // file its line is commented out with ";" while still carrying "-J -m5 -d5".
  Area("JAM.AREA", 3, "/jam/base", 5, 5);
  // Base type 0 with an empty path is written as "P" in AREAS.BBS. With the path "4711" it is
  // written as that path. In the Squish-style file both get the auto-create path and "-0".
  Area("PASS", 0, "");
  Area("LOCAL", 0, "4711");
  // Neither writer emits an area without a Fido name or one marked deleted; neither appears in
  // either golden text.
  Area("", 1, "/no/tag/");  // no Fido name: not exported
  const uint16_t gone = Area("GONE", 1, "/gone/");
  AreaRead(gone, a);
  a.SetByte(area::Deleted, 1);
  AreaWrite(gone, a);

  // One line per area: the path column (with "%" for base 2 and "!" for base 3), the tag column,
  // then the links, each followed by a space, then CRLF.
  EXPECT_EQ(AreasBbsText(kDate),
            "Our origin ! Sy Sop\r\n;\r\n; AREAS.BBS\r\n; 13 Dec 26  06:00:00\r\n;\r\n"
            "; Created by Korvane 0.92 gamma\r\n;\r\n"
            "/msg/                          MSG.AREA                       2:280/1.5 1 1:100/3 \r\n"
            "%/sq/base                      SQ                             \r\n"
            "!/jam/base                     JAM.AREA                       \r\n"
            "P                               PASS                           \r\n"
            "4711                            LOCAL                          \r\n");
  EXPECT_EQ(SquishConfigText(kDate),
            "; Squish Area Configuration\r\n; 13 Dec 26  06:00:00\r\n;\r\n; Created by Korvane 0.92 gamma\r\n;\r\n"
            "NetArea NETMAIL     /net/                          -f -m250 -d10 \r\n"
            "DupeArea DUPE_MSGS  /dupes                         -$ -$m250 -$d10 \r\n"
            ";\r\n"
            "EchoArea MSG.AREA                       /msg/                          -f -m100 2:280/1.5 1 1:100/3 \r\n"
            "EchoArea SQ                             /sq/base                       -$ -$d30 -p2:280/200 -+2:280/100 "
            "-+1:100/1 \r\n"
            ";EchoArea JAM.AREA                       /jam/base                      -J -m5 -d5 \r\n"
            "EchoArea PASS                           /auto/                         -0 \r\n"
            "EchoArea LOCAL                          /auto/                         -0 \r\n");
}

// With no areas the AREAS.BBS text is exactly the seven header lines. Writing a file still
// succeeds and leaves no ".$$$" work file behind.
TEST_F(Export, EmptyAreaBaseWritesOnlyTheHeader) {
  EXPECT_EQ(AreasBbsText(kDate), "Our origin ! Sy Sop\r\n;\r\n; AREAS.BBS\r\n; 13 Dec 26  06:00:00\r\n;\r\n"
                                 "; Created by Korvane 0.92 gamma\r\n;\r\n");
  ASSERT_TRUE(WriteExport(ExportFormat::Squish, dir / "SQUISH.CFG"));
  EXPECT_EQ(dir.Read("SQUISH.CFG").find("EchoArea"), std::string::npos);
  EXPECT_FALSE(dir.Exists("SQUISH.CFG.$$$"));
}

// WriteExport first writes to the target name plus ".$$$". The target is untouched when that work
// file cannot be made, when the target directory does not exist, or when a write fails. In the
// write-failure case the work file is removed again.
TEST_F(Export, FailedWriteLeavesTheOldFileWhole) {
  Area("A", 1, "/a/");
  dir.Write("AREAS.BBS", "old contents");
  std::filesystem::create_directory(dir / "AREAS.BBS.$$$");  // the work file cannot be made
  EXPECT_FALSE(WriteExport(ExportFormat::AreasBbs, dir / "AREAS.BBS"));
  EXPECT_EQ(dir.Read("AREAS.BBS"), "old contents");
  EXPECT_FALSE(WriteExport(ExportFormat::AreasBbs, dir / "no/such/dir/AREAS.BBS"));
  // The blocking directory must be gone before the armed fault, or opening the work file would
  // fail first and the write path would not be reached.
  std::filesystem::remove(dir / "AREAS.BBS.$$$");
  // Faults are reset before arming and after the call, so no armed fault carries into other cases.
  FaultReset();
  FaultArm(FaultCall::Write, 1, ENOSPC);  // the disk is full
  EXPECT_FALSE(WriteExport(ExportFormat::AreasBbs, dir / "AREAS.BBS"));
  FaultReset();
  EXPECT_EQ(dir.Read("AREAS.BBS"), "old contents");
  EXPECT_FALSE(dir.Exists("AREAS.BBS.$$$"));
}

// The demo system exported and imported into a system with the same links but no areas.
class RoundTrip : public ::testing::Test {
 protected:
  // Builds the demo system in its temporary directory. It then loads the configuration record from
  // KRVCFG.TDB past its 26-byte header into a freshly reset configuration, and opens all databases
  // as the editor.
  void SetUp() override {
    const std::string run = "cd '" + demo.path() + "' && " KRVDEMO " . >/dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string file = demo.Read("KRVCFG.TDB");
    ASSERT_GE(file.size(), 26u + cfg::kRecordSize);
    Config() = Configuration{};
    std::copy(file.begin() + 26, file.begin() + 26 + cfg::kRecordSize, Config().record.bytes.begin());
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, demo.path()));
  }
  void TearDown() override { DbCloseAll(); }

  // Fields the format carries, of every exported area; JAM areas are commented out of a
  // Squish-style file.
  static std::string Carried(bool squish) {
    // One text line per area a format carries: tag, base type and path, plus the Squish-style
    // numbers when asked, then the linked Fido addresses in chain order. Deleted and untagged
    // areas are skipped, as the writers skip them.
    std::string t;
    for (uint32_t n = 1; n <= AreaCount(); ++n) {
      AreaRecord a;
      AreaRead(n, a);
      const uint8_t base = a.Byte(area::FidoBaseType);
      if (a.Byte(area::Deleted) || a.Text(area::FidoName).empty() || (squish && base == 3)) continue;
      // A base-0 area's path is not compared: AREAS.BBS writes only "P", and the Squish-style file
      // writes the auto-create path instead.
      t += a.Text(area::FidoName) + "|base " + std::to_string(base) + "|" + (base ? a.Text(area::FidoPath) : "");
      if (squish)
        t += "|m" + std::to_string(a.Word(area::FidoLimit)) + " d" + std::to_string(a.Word(area::FidoAge)) + " aka " +
             std::to_string(a.Byte(area::OriginAka)) + " sb " + test::SeenBy(a);
      std::string links;
      ChainIterator it(a);
      for (uint16_t nr; it.Next(nr);) {
        UserRecord u;
        UserRead(nr, u);
        // Only Fido users are written as links, so only their addresses take part in the
        // comparison.
        if (u.Byte(user::Type) == kFidoUser) links += " " + FtnAddrToStr(GetAddress(u.Span(), user::fido::Address));
      }
      t += "|" + links + "\n";
    }
    return t;
  }
  // A new system with the demo's Fido links (no subscriptions) and no areas.
  void ReopenEmpty(TempDir& empty) {
    // Fresh records copy just the Fido address, so no subscription chain comes along. They are
    // collected before the close, because reading needs the old databases open, and are appended
    // in the demo's order.
    std::vector<UserRecord> links;
    for (uint32_t n = 1; n <= UserCount(); ++n) {
      UserRecord u;
      UserRead(n, u);
      if (u.Byte(user::Type) != kFidoUser) continue;
      UserRecord fresh = NewUserRecord(kFidoUser, Config().record);
      PutAddress(fresh.Span(), user::fido::Address, GetAddress(u.Span(), user::fido::Address));
      links.push_back(fresh);
    }
    DbCloseAll();
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, empty.path()));
    for (const UserRecord& u : links) ASSERT_NE(UserAppend(u), kNilRecord);
  }

  TempDir demo;
};

TEST_F(RoundTrip, AreasBbs) {
  const std::string before = Carried(false);
  // Guards against a vacuous pass in which both sides compare with empty link lists.
  ASSERT_NE(before.find(" 2:"), std::string::npos) << "the demo has links";
  ASSERT_TRUE(WriteExport(ExportFormat::AreasBbs, demo / "AREAS.BBS"));
  TempDir empty;
  ReopenEmpty(empty);
  RecordingView view;
  // Imported into group A (set 1). Comparing Carried output checks area order, bases and the order
  // of each area's links.
  ASSERT_TRUE(ImportAreasBbs(demo / "AREAS.BBS", 1, view));
  EXPECT_EQ(Carried(false), before);
}

TEST_F(RoundTrip, SquishConfig) {
  const std::string before = Carried(true);
  ASSERT_TRUE(WriteExport(ExportFormat::Squish, demo / "SQUISH.CFG"));
  TempDir empty;
  ReopenEmpty(empty);
  RecordingView view;
  ASSERT_TRUE(ImportSquishConfig(demo / "SQUISH.CFG", 1, view));
  EXPECT_EQ(Carried(true), before);
  // The streamed front() is evaluated only when the expectation fails, and then the list is
  // non-empty.
  EXPECT_TRUE(view.messages.empty()) << view.messages.front();
}

}  // namespace
}  // namespace korv
