// The standard routing system with the e-mail side installed, system domains set and a few
// more users: a point of ours with a SysOp name and a node known by its domain.
#pragma once
#include "routing/email.h"
#include "tests/routing/routing_fixture.h"

namespace korv::test {

class EmailTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    InstallMailSide();
    ConfigRecord& c = Config().record;
    c.SetText(cfg::SystemDomain(1), "gate.example");
    c.SetText(cfg::SystemUucpName, "gatesys");
    c.SetText(cfg::SmartHost, "uunet");
    c.SetText(cfg::TimeZone, "+0100");
    c.SetByte(cfg::SmallAddresses, 0);
    c.SetByte(cfg::Fsc35Kludges, 0);
    c.SetByte(cfg::LineWrap, 72);
    c.SetByte(cfg::LogSwitch(kLogSwitchMapping), 1);
    c.SetByte(cfg::LogSwitch(kLogSwitchIncomplete), 1);
  }
  void TearDown() override {
    FreeAreaIndex();
    RoutingTest::TearDown();
  }

  static constexpr int kLogSwitchMapping = 10, kLogSwitchIncomplete = 6;

  uint16_t AddFidoWith(const std::string& address, const std::string& sysop, const std::string& domain = "") {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    u.SetText(user::fido::SysopName, sysop);
    u.SetText(user::DomainAddress(1), domain);
    return UserAppend(u);
  }

  // Users 1-6 of the standard system, 7: John Smith at our point 2:280/1.9, 8: 2:282/3 known as
  // node.fido.test; the area FIDO.TEST (alt.test).
  void EmailSystem() {
    StandardSystem();
    AddFidoWith("2:280/1.9", "John Smith");
    AddFidoWith("2:282/3", "Node Three", "node.fido.test");
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, "FIDO.TEST");
    a.SetText(area::UsenetName, "alt.test");
    a.SetDword(area::Groups, 1);
    AreaAppend(a);
  }

  void BuildAll() {
    Build();
    FreeAreaIndex();
    ReadAreaBaseIndexTable();
  }

  // An e-mail from sender@far.example (Far Sender) to the envelope address.
  static void NewEmail(const std::string& to) {
    MsgsClear();
    CurrentMessage& m = Msg();
    m.internetKind = kEmail;
    m.internet.envelopeTo = to;
    m.internet.fromLine = "From: sender@far.example (Far Sender)";
    m.internet.subjectLine = "Subject: Hello there";
    m.internet.dateLine = "Date: Wed, 9 Oct 1996 9:05:00 +0100";
    m.internet.messageIdLine = "Message-ID: <abc@far.example>";
    MsgsAddText(kBodyLine, "Hello.");
  }
};

}  // namespace korv::test
