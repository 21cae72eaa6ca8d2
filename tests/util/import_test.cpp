/*
 * Tests the import of netmails from the *.MSG netmail directory into a Squish or JAM area: which
 * files count as ours and are moved, which stay, and that none is lost when the import is killed
 * or a file call fails. SetUp gives the system AKA 2:280/1 and one netmail area, NETMAIL.SQ.
 * Netmail writes raw *.MSG files, Import builds the user, area and list indexes around the import,
 * and Stored counts what the Squish base holds. Netmails and ExpectNoNetmailLost bracket each
 * interrupted run: the first rebuilds the directory and empties the log, the second checks that
 * every netmail survives somewhere.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures/squish_fixture.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_layout.h"
#include "msgbase/msgheader.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "core/ftnaddress.h"
#include "tdb/index.h"
#include "tdb/listindex.h"
#include "tests/support/child.h"
#include "tests/util/area_fixture.h"
#include "util/import.h"

namespace korv::util {
namespace {

class ImportTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    ConfigRecord& cfg = Config().record;
    // AKA 1 is the address whose netmails the import moves; a netmail without INTL takes its zone,
    // as 5.MSG below shows.
    PutAddress(cfg.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/1"));
    cfg.SetText(cfg::NetmailPath, sys / "netmail/");
    std::filesystem::create_directory(sys / "netmail");
    AreaRecord a = NewAreaRecord(cfg);
    a.SetText(area::FidoName, "NETMAIL.SQ");
    a.SetByte(area::AreaType, 1);
    a.SetByte(area::FidoBaseType, 2);
    a.SetText(area::FidoPath, sys / "netsq");
    a.SetDword(area::Groups, 1);
    AreaAppend(a);
  }
  // A netmail to `to` (kludges give zones and points) for the user `toName`.
  void Netmail(const std::string& name, const std::string& toName, const std::string& to, const std::string& kludges) {
    FtnAddress a = FtnStrToAddr(to);
    MsgHeader h;
    h.SetText(msghdr::FromName, "Sender");
    h.SetText(msghdr::ToName, toName);
    h.SetText(msghdr::Subject, "hello");
    h.SetText(msghdr::Date, "01 Dec 26  10:00:00");
    h.SetWord(msghdr::DestNet, a.net);
    h.SetWord(msghdr::DestNode, a.node);
    h.SetWord(msghdr::OrigNet, 280);
    h.SetWord(msghdr::OrigNode, 9);
    // Raw file: the header bytes, then the kludge lines, a one-line body and a closing NUL.
    sys.Write("netmail/" + name, std::string(h.bytes.begin(), h.bytes.end()) + kludges + "Body\r" + std::string(1, '\0'));
  }
  void Import(const std::string& address = "", bool noKill = false, const std::string& area = "netmail.sq") {
    // The indexes are built before the import and freed after it, in reverse order.
    ReadUserBaseIndexTable();
    ReadAreaBaseIndexTable();
    ListIndexBuild();
    ImportFidoMsgArea(area, address, noKill);
    FreeAreaIndex();
    FreeUserIndex();
  }
  void Netmails(int n);
  int ExpectNoNetmailLost();
  int count = 0;
  uint32_t Stored() {
    SquishBase base;
    // With no base yet, nothing was imported, so 0.
    if (!base.OpenExisting(sys / "netsq")) return 0;
    return base.Header().Dword(sqbase::NumMsgs);
  }
};

TEST_F(ImportTest, OursMovedTheGatewaysStays) {
  Netmail("1.MSG", "Sysop", "280/1", "\001INTL 2:280/1 2:280/9\r");
  Netmail("2.MSG", "Point", "280/1", "\001INTL 2:280/1 2:280/9\r\001TOPT 5\r");
  Netmail("3.MSG", "uucp", "280/1", "\001INTL 2:280/1 2:280/9\r");
  Netmail("4.MSG", "joe@example.org", "280/1", "");
  Netmail("5.MSG", "Sysop", "280/1", "");  // no INTL: the zone of our first AKA
  Netmail("6.MSG", "Other", "281/7", "\001INTL 2:281/7 2:280/9\r");
  Import();
  EXPECT_FALSE(sys.Exists("netmail/1.MSG"));
  EXPECT_TRUE(sys.Exists("netmail/2.MSG"));  // a point is not our address
  EXPECT_TRUE(sys.Exists("netmail/3.MSG"));  // for the gateway user
  EXPECT_TRUE(sys.Exists("netmail/4.MSG"));  // a mail address, with "Gateway TO" on
  EXPECT_FALSE(sys.Exists("netmail/5.MSG"));
  EXPECT_TRUE(sys.Exists("netmail/6.MSG"));
  // Only 1.MSG and 5.MSG were moved, so the base holds 2.
  EXPECT_EQ(Stored(), 2u);
  EXPECT_NE(LogText().find("         Imported 2 messages.\r\n"), std::string::npos);
}

TEST_F(ImportTest, AddressFilterAndNoKill) {
  Netmail("1.MSG", "Sysop", "280/1", "\001INTL 2:280/1 2:280/9\r");
  Import("2:280/1", true);
  EXPECT_TRUE(sys.Exists("netmail/1.MSG"));
  Import("2:280/1", true);
  // With noKill the file stays and is imported again on the second run, so one netmail gives 2
  // stored messages.
  EXPECT_EQ(Stored(), 2u);  // kept files are imported again
  Import("2:280/7");
  // 2:280/7 is no AKA of ours, so this run is refused and the log says why.
  EXPECT_NE(LogText().find("         This address is not defined as one of our system AKAs!\r\n"), std::string::npos);
}

TEST_F(ImportTest, RefusedStarts) {
  Import("", false, "nowhere");
  // With this netmail type the default netmail area is no longer of the *.MSG type, which the
  // second log line shows is refused.
  Config().record.SetByte(cfg::NetmailType, 3);
  Import();
  std::string log = LogText();
  EXPECT_NE(log.find("         Unknown or missing area name! NOWHERE\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("         The default netmail area must be of *.MSG type to use this option!\r\n"), std::string::npos);
}


TEST_F(ImportTest, IntoAJamArea) {
  AreaRecord a;
  AreaRead(1, a);
  a.SetByte(area::FidoBaseType, 3);
  a.SetText(area::FidoPath, sys / "netjam");
  AreaWrite(1, a);
  Netmail("1.MSG", "Sysop", "280/1", "\001INTL 2:280/1 2:280/9\r");
  Netmail("2.MSG", "Sysop", "280/1", "\001INTL 2:280/1 2:280/9\r");
  Import();
  EXPECT_FALSE(sys.Exists("netmail/1.MSG")) << LogText();
  EXPECT_FALSE(sys.Exists("netmail/2.MSG"));
  JamBase base;
  ASSERT_TRUE(base.Open(JamMode::Shared, "NETMAIL.JAM", sys / "netjam"));
  // Both netmails arrived, as two active messages.
  EXPECT_EQ(base.Header().Dword(jambase::ActiveMsgs), 2u);
}

// n netmails for us, each told apart by its subject, and no base yet.
void ImportTest::Netmails(int n) {
  count = n;
  // Clears the directory and the base, $$S file included, so nothing is left from an earlier run
  // to be completed on open.
  std::filesystem::remove_all(sys / "netmail");
  std::filesystem::create_directory(sys / "netmail");
  for (const char* f : {"netsq.SQD", "netsq.SQI", "netsq.$$S"}) std::remove((sys / f).c_str());
  for (int k = 1; k <= n; ++k) {
    Netmail(std::to_string(k) + ".MSG", "Sysop", "280/1", "\001INTL 2:280/1 2:280/9\r");
    std::string f = sys.Read("netmail/" + std::to_string(k) + ".MSG");
    std::string subject = "netmail " + std::to_string(k);
    // Bytes 72 to 143 of the raw file are zeroed and "netmail k" is written from 72, giving every
    // file its own subject.
    std::fill(f.begin() + 72, f.begin() + 144, '\0');
    std::copy(subject.begin(), subject.end(), f.begin() + 72);
    sys.Write("netmail/" + std::to_string(k) + ".MSG", f);
  }
  // The log is closed and emptied so that LogText in the checks shows only the run that follows.
  LogClose();
  cwd.Write("KORVANE.LOG", "");
}

// Each netmail is in the directory or in the base (in both for at most one, the one being moved
// when the work stopped); returns how many are still in the directory.
int ImportTest::ExpectNoNetmailLost() {
  std::set<std::string> inDirectory, inBase;
  for (int n = 1; n <= count; ++n) {
    std::string name = "netmail/" + std::to_string(n) + ".MSG";
    // The directory side is recorded by subject text, in the same form as the base's subjects, so
    // the two sets compare directly.
    if (sys.Exists(name)) inDirectory.insert("netmail " + std::to_string(n));
  }
  {
    SquishBase next;  // whoever opens the base next completes what was left
    AreaRecord area;
    AreaRead(1, area);
    // Opened and closed within this block, before the base is read below.
    next.Open(area);
  }
  if (sys.Exists("netsq.SQD"))
    for (const auto& m : fixture::ReadSquishBase(sys / "netsq").messages) inBase.insert(m.subject);
  int both = 0;
  for (int n = 1; n <= count; ++n) {
    std::string s = "netmail " + std::to_string(n);
    EXPECT_TRUE(inDirectory.count(s) || inBase.count(s)) << s << " lost";
    // Adds 1 only when a subject is in both places.
    both += inDirectory.count(s) && inBase.count(s);
  }
  EXPECT_LE(both, 1);
  return int(inDirectory.size());
}

TEST_F(ImportTest, KilledBeforeAnyFileCallNoNetmailIsLost) {
  // Before every kill point, eight netmails are rebuilt and the base is removed.
  test::KillAtEveryBoundary([&] { Netmails(8); }, [&] { Import(); }, [] {}, [&](int) { ExpectNoNetmailLost(); });
}

TEST_F(ImportTest, KilledAtAnyMomentNoNetmailIsLost) {
  test::KillAtEveryMoment({5, 5}, [&] { Netmails(40); }, [&] { Import(); }, [] {}, [&](int delay) {
    SCOPED_TRACE("killed after " + std::to_string(delay));
    ExpectNoNetmailLost();
  });
}

TEST_F(ImportTest, AFailedFileCallLosesNoNetmail) {
  auto import = [&] { Import(); };
  test::FailEachKindAtEveryCall([&] { Netmails(8); }, import, [] {}, [&](int) {
    // No file left means the import got through despite the fault; otherwise the log must name the
    // fault.
    if (ExpectNoNetmailLost() == 0) return;
    EXPECT_TRUE(test::TellsAFault(LogText())) << LogText();
    // The rerun runs without the fault, so it must move every netmail still in the directory.
    test::RunInChild(import);  // a rerun without the fault moves the rest
    EXPECT_EQ(ExpectNoNetmailLost(), 0);
  });
}

}  // namespace
}  // namespace korv::util
