#include <gtest/gtest.h>

#include <map>

#include "fixtures/jam_fixture.h"
#include "fixtures/squish_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/driver.h"
#include "util/link_chain.h"

namespace korv::util {
namespace {

class LinkDriverTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
  }
  void AddArea(const std::string& tag, uint8_t type, const std::string& path) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, tag);
    a.SetByte(area::FidoBaseType, type);
    a.SetText(area::FidoPath, path);
    a.SetDword(area::Groups, 1);
    AreaAppend(a);
  }
  std::string Files() {
    std::string all;
    for (const char* f : {"sq.SQD", "sq.SQI", "jam.JHR", "jam.JDX", "jam.JDT"}) all += sys.Read(f);
    return all;
  }
};

// Generated threads in both formats, the oldest messages left out so that many replies have no
// parent in the base: the links follow the threads, and a second run changes no byte.
TEST_F(LinkDriverTest, SquishAndJamAreasLinkedTwice) {
  fixture::MsgDirOptions o;
  o.messages = 400;
  o.longBodyEvery = 0;
  std::vector<fixture::FixtureMessage> all = fixture::MakeMessages(o);
  std::vector<fixture::FixtureMessage> msgs(all.begin() + 100, all.end());
  fixture::WriteSquishBase(sys / "sq", msgs);
  fixture::WriteJamBase(sys / "jam", msgs);
  AddArea("SQ.ECHO", 2, sys / "sq");
  AddArea("JAM.ECHO", 3, sys / "jam");

  UtilLinkAll(0x03FFFFFF);
  const std::string linked = Files();
  UtilLinkAll(0x03FFFFFF);
  EXPECT_EQ(Files(), linked);
  std::string log = LogText();
  EXPECT_NE(log.find(" Linking completed\r\n         Linked 600 messages in 2 areas.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("["), std::string::npos) << log;

  // JAM: a reply whose parent is in the base replies to its number.
  fixture::JamFile jam = fixture::ReadJamBase(sys / "jam");
  std::map<uint32_t, uint32_t> numberOfMsgId;
  int parented = 0;
  for (const fixture::JamFileMessage& m : jam.messages) {
    numberOfMsgId.try_emplace(m.msgIdCrc, m.number);
    auto parent = numberOfMsgId.find(m.replyCrc);
    if (m.replyCrc == 0xFFFFFFFF || parent == numberOfMsgId.end()) continue;
    EXPECT_EQ(m.replyTo, parent->second) << m.number;
    ++parented;
  }
  EXPECT_GT(parented, 50);
  // Squish: each message of a subject replies to the one before it.
  fixture::SquishFile sq = fixture::ReadSquishBase(sys / "sq");
  std::map<uint32_t, uint32_t> lastUid;
  int chained = 0;
  for (size_t i = 0; i < sq.messages.size(); ++i) {
    auto [it, first] = lastUid.try_emplace(SubjectKey(sq.messages[i].subject), sq.indexUids[i]);
    if (first) continue;
    EXPECT_EQ(sq.messages[i].replyTo, it->second) << i;
    it->second = sq.indexUids[i];
    ++chained;
  }
  EXPECT_GT(chained, 50);
}

}  // namespace
}  // namespace korv::util
