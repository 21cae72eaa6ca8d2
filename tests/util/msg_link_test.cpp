/*
 * Checks linking of messages by subject: SubjectKey folds one leading "RE: ", in either case, into
 * the bare subject. SubjectChains orders the keyed messages and links each to its neighbours with
 * the same key. UtilLinkAll does this for the *.MSG files of the areas whose groups pass the mask,
 * writes two link words into each header and logs a summary.
 */
#include <gtest/gtest.h>

#include "msgbase/msgheader.h"
#include "core/log.h"
#include "tests/tdb/database_fixture.h"
#include "ui/backend_scripted.h"
#include "ui/screen.h"
#include "util/driver.h"
#include "util/link_chain.h"

namespace korv::util {
namespace {

// An empty subject gives key 0, and the text after the prefix keeps its case, so "hello" and
// "Hello" get different keys.
TEST(SubjectChains, KeysAndOrder) {
  EXPECT_EQ(SubjectKey(""), 0u);
  EXPECT_EQ(SubjectKey("RE: Hello"), SubjectKey("Hello"));
  EXPECT_EQ(SubjectKey("re: Hello"), SubjectKey("Hello"));
  EXPECT_NE(SubjectKey("Re: hello"), SubjectKey("Hello"));
  EXPECT_NE(SubjectKey("RE: RE: Hello"), SubjectKey("Hello"));  // only one "RE: " goes
  SubjectChains chains;
  // Key 0 (as for an empty subject) and key 5, which has only one message, produce no link, which
  // leaves four links for the two pairs. added is the index of the Add call, so (9, 3), the second
  // call, reads 1.
  for (auto [key, pos] : {std::pair{7u, 10u}, {9u, 3u}, {7u, 3u}, {0u, 1u}, {9u, 20u}, {5u, 4u}})
    chains.Add(key, pos);
  std::vector<ChainLink> links = chains.Links();
  ASSERT_EQ(links.size(), 4u);
  // In message order; the two messages at 3 keep the order they came in.
  EXPECT_EQ(links[0].position, 3u);  // key 9: 3 and 20
  EXPECT_EQ(links[0].added, 1u);
  EXPECT_FALSE(links[0].hasPrevious);
  EXPECT_EQ(links[0].next, 20u);
  EXPECT_EQ(links[1].position, 3u);  // key 7: 3 and 10
  EXPECT_EQ(links[1].next, 10u);
  EXPECT_EQ(links[2].position, 10u);
  EXPECT_EQ(links[2].previous, 3u);
  EXPECT_FALSE(links[2].hasNext);
  EXPECT_EQ(links[3].position, 20u);
  EXPECT_EQ(links[3].previous, 3u);
}

class LinkMsgTest : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    ScreenUseBackend(std::make_unique<ScriptedBackend>());
    ScreenOpen("Korvane Util", "0.92 gamma");
  }
  void TearDown() override {
    ScreenClose();
    DatabaseTest::TearDown();
  }
  void AddArea(const std::string& tag, uint8_t type, const std::string& path, uint32_t groups = 1) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, tag);
    a.SetByte(area::FidoBaseType, type);
    a.SetText(area::FidoPath, path);
    a.SetDword(area::Groups, groups);
    AreaAppend(a);
  }
  void WriteMsg(const std::string& dir, const std::string& name, const std::string& subject, uint16_t replyTo = 0) {
    MsgHeader h;
    h.SetText(msghdr::Subject, subject);
    h.SetWord(msghdr::ReplyTo, replyTo);
    sys.Write(dir + "/" + name, std::string(h.bytes.begin(), h.bytes.end()) + "text\r" + std::string(1, '\0'));
  }
  // Reads the little-endian words at offsets 184 and 188. The first is where WriteMsg's replyTo
  // lands, as 9.MSG's 77 shows, and the pair reads as previous and next in the chain.
  std::pair<uint16_t, uint16_t> Links(const std::string& path) {
    std::string f = sys.Read(path);
    auto word = [&](size_t off) { return uint16_t(uint8_t(f[off]) | uint8_t(f[off + 1]) << 8); };
    return {word(184), word(188)};
  }
};

// 5.msg is chained before 10.MSG by number though it was written after it, and its lower-case
// extension is accepted. 9.MSG differs in case and 3.MSG keeps a second prefix, so each stands
// alone. The four numbered files are counted; ABC.MSG is not.
TEST_F(LinkMsgTest, ChainsBySubjectInNumberOrder) {
  AddArea("ECHO", 1, sys / "echo");
  WriteMsg("echo", "10.MSG", "RE: Hello");
  WriteMsg("echo", "5.msg", "Hello");
  WriteMsg("echo", "9.MSG", "Re: hello", 77);
  WriteMsg("echo", "3.MSG", "RE: RE: Hello");
  WriteMsg("echo", "ABC.MSG", "Hello");
  // The mask sets the low 26 bits, so the area's group bit 0 passes.
  UtilLinkAll(0x03FFFFFF);
  EXPECT_EQ(Links("echo/5.msg"), (std::pair<uint16_t, uint16_t>{0, 10}));
  EXPECT_EQ(Links("echo/10.MSG"), (std::pair<uint16_t, uint16_t>{5, 0}));
  EXPECT_EQ(Links("echo/9.MSG"), (std::pair<uint16_t, uint16_t>{77, 0}));  // alone: untouched
  EXPECT_EQ(Links("echo/3.MSG"), (std::pair<uint16_t, uint16_t>{0, 0}));
  std::string log = LogText();
  EXPECT_NE(log.find(" Started linking messages in areas\r\n"), std::string::npos);
  EXPECT_NE(log.find("Ignoring invalid name ABC.MSG"), std::string::npos) << log;
  EXPECT_NE(log.find(" Linking completed\r\n         Linked 4 messages in 1 areas.\r\n"), std::string::npos) << log;
}

TEST_F(LinkMsgTest, GroupFilterAndSkippedAreas) {
  AddArea("IN.B", 1, sys / "b", 0b10);
  AddArea("GONE", 1, sys / "gone");
  AreaRecord a;
  AreaRead(2, a);
  a.SetByte(area::Deleted, 1);
  AreaWrite(2, a);
  AddArea("", 1, sys / "noname");
  WriteMsg("b", "1.MSG", "x");
  WriteMsg("b", "2.MSG", "x");
  // IN.B has only bit 1, which misses the mask of bits 0 and 2, so its messages stay unlinked.
  // GONE (record 2, marked deleted) and the area with no tag carry bit 0, yet neither counts as a
  // linked area.
  UtilLinkAll(0b101);  // groups A and C
  EXPECT_EQ(Links("b/1.MSG"), (std::pair<uint16_t, uint16_t>{0, 0}));
  std::string log = LogText();
  EXPECT_NE(log.find(" Only processing for areas in groups AC\r\n"), std::string::npos);
  EXPECT_NE(log.find("Linked 0 messages in 0 areas."), std::string::npos) << log;
}

}  // namespace
}  // namespace korv::util
