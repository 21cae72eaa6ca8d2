// What the Squish and JAM tests share: a directory with the log, a fresh configuration and
// current message, an area record for the base "AREA", and a composed message to store.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/msgdir_fixture.h"
#include "msgbase/jam_area.h"
#include "msgbase/squish_area.h"
#include "runtime/ftnserial.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"
#include "tests/support/logged_test.h"

namespace korv::test {

class BaseTest : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    ConfigSetDefaults(Config().record);
    area.SetText(area::FidoName, "FIDO.TEST");
    area.SetText(area::FidoPath, base);
    MsgsSetArea(AreaRecord{});
    FtnSetSerial(0x100);
    MsgsClear();
  }
  void TearDown() override {
    SquishCurrent().Close();
    JamCurrent().Close();
    MsgsClear();
    LoggedTest::TearDown();
  }
  // The log since the last call, so that each case of a table sees only its own lines.
  std::string Log() {
    std::string log = LoggedTest::Log();
    std::filesystem::remove(t / "KORVANE.LOG");
    return log;
  }
  // A message of `bodyLines` lines of 70 characters with kludges and a SEEN-BY/PATH trailer.
  void Compose(int bodyLines, const std::string& subject = "Mailer setup") {
    MsgsClear();
    CurrentMessage& m = Msg();
    m.fromName = "Anna Berger";
    m.toName = "Tomas Lindqvist";
    m.subject = subject;
    m.date = "05 Mar 24  13:45:06";
    m.fromAddress = FtnStrToAddr("2:280/1.4");
    m.toAddress = FtnStrToAddr("2:281/7");
    m.attributes = 0x0101;  // private, local
    m.cost = 3;
    MsgsAddText(kKludgeLine, "AREA:FIDO.TEST");
    MsgsAddText(kKludgeLine, "\001MSGID: 2:280/1.4 5a000001");
    MsgsAddText(kKludgeLine, "\001REPLY: 2:281/7 12345678");
    MsgsAddText(kKludgeLine, "\001PID: Test 1");
    MsgsAddText(kKludgeLine, "\001FLAGS IMM");
    MsgsAddText(kKludgeLine, "\001TZUTC: 0100");
    for (int i = 0; i < bodyLines; ++i) MsgsAddText(kBodyLine, "line " + std::to_string(i) + std::string(63, 'x'));
    MsgsAddText(kTrailerLine, "--- Test");
    MsgsAddText(kTrailerLine, "SEEN-BY: 280/1 281/7");
    MsgsAddText(kTrailerLine, "\001PATH: 280/1");
  }
  std::string Body() {
    std::string b;
    for (const std::string& l : Msg().body) b += l;
    return b;
  }
  std::vector<fixture::FixtureMessage> Messages(uint32_t n) {
    fixture::MsgDirOptions o;
    o.messages = n;
    o.longBodyEvery = 0;
    return fixture::MakeMessages(o);
  }

  const std::string base = t / "AREA";
  AreaRecord area;
};

}  // namespace korv::test
