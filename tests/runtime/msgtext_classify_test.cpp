/*
 * Tests FtnClassifyLine, which puts each incoming line into the kludge, header, body or trailer
 * list of the current message or drops it. Kludges also fill header fields, and for an area the
 * SEEN-BY and PATH blocks are completed with its subscribers and origin AKA. The fixture opens a
 * database and sets AKA 1 to 2:280/1. It clears the SEEN-BY cache, the current area and the
 * message, so each test starts empty. TearDown frees the area index and clears the area before the
 * database goes away.
 */
#include "runtime/msgtext_classify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/msgtext.h"
#include "runtime/seenby.h"
#include "tdb/index.h"
#include "tests/tdb/database_fixture.h"

namespace korv {
namespace {

using Lines = std::vector<std::string>;

// Copies a LineList into a vector so gtest can compare and print it.
Lines Of(const LineList& list) { return Lines(list.begin(), list.end()); }

class ClassifyTest : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenSystem());
    PutAddress(Config().record.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/1"));
    FtnClearSeenByCache();
    MsgsSetArea(AreaRecord{});
    MsgsClear();
  }
  void TearDown() override {
    FreeAreaIndex();
    MsgsSetArea(AreaRecord{});
    DatabaseTest::TearDown();
  }
  // Passes the same replaceTear flag to every line and to FtnClassifyEnd, which ends the message.
  void Read(const Lines& lines, bool replaceTear = false) {
    for (const std::string& l : lines) FtnClassifyLine(replaceTear, l);
    FtnClassifyEnd(replaceTear);
  }
  // An echo area in the base with these subscribers, origin AKA 1.
  AreaRecord AddArea(const std::string& name, const Lines& subscribers) {
    // Starts from the configuration's defaults, so the area takes its other settings from there.
    AreaRecord area = NewAreaRecord(Config().record);
    area.SetText(area::FidoName, name);
    area.SetDword(area::Groups, 1);
    area.SetByte(area::OriginAka, 1);
    // The returned number is the one AreaWrite needs later, so the subscriber chain built below is
    // stored with the area.
    uint16_t nr = AreaAppend(area);
    for (const std::string& address : subscribers) {
      UserRecord u = NewUserRecord(kFidoUser, Config().record);
      PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
      ChainAdd(area, UserAppend(u));
    }
    AreaWrite(nr, area);
    return area;
  }
};

// Each case gives the line, the message kind, and the list expected to hold it, or -1 for dropped.
// The line must be in exactly that list, and textSize counts only the bytes of kept lines.
TEST_F(ClassifyTest, EachLineGoesToTheListOfItsKind) {
  struct Case {
    const char* line;
    uint8_t kind;
    int list;  // LineClass, or -1: dropped
  } cases[] = {
      {"Hello All\r", kFidoNetmail, kBodyLine},
      {"AREA:FIDO.TEST\r", kFidoNetmail, kKludgeLine},
      {"\001PID: FixGen 1.2\r", kFidoNetmail, kKludgeLine},
      {"\001FLAGS DIR\r", kFidoNetmail, kKludgeLine},
      {"\001CHRS: CP437 2\r", kFidoNetmail, kKludgeLine},
      {" * Origin: Somewhere (2:280/1)\r", kFidoNetmail, kTrailerLine},
      {"---\r", kFidoNetmail, kTrailerLine},
      {"--- GoldED 3.0\r", kFidoNetmail, kTrailerLine},
      {"---", kFidoNetmail, kTrailerLine},
      {"-----\r", kFidoNetmail, kBodyLine},
      {"---x\r", kFidoNetmail, kBodyLine},
      {"\001VIA 2:280/1 @20240101\r", kFidoNetmail, kTrailerLine},
      {"\001VIA 2:280/1 @20240101\r", kTranslatedNetmail, kTrailerLine},
      {"\001VIA 2:280/1 @20240101\r", kInternetMessage, -1},
      {"\001KRVBAD_RE\r", kFidoNetmail, -1},
  };
  // MsgsClear before each case matters: the lists and textSize would otherwise add up across
  // cases.
  for (const Case& c : cases) {
    MsgsClear();
    Msg().kind = c.kind;
    Read({c.line});
    for (LineClass cls : {kKludgeLine, kHeaderLine, kBodyLine, kTrailerLine}) {
      Lines want = cls == c.list ? Lines{c.line} : Lines{};
      EXPECT_EQ(Of(MsgsList(cls)), want) << c.line << " kind " << int(c.kind) << " list " << int(cls);
    }
    EXPECT_EQ(Msg().textSize, c.list < 0 ? 0 : int64_t(std::string(c.line).size())) << c.line;
  }
  MsgsClear();
  // KRVBAD_AR is not stored anywhere; it only sets badArea.
  Read({"\001KRVBAD_AR\r"});
  EXPECT_TRUE(Msg().badArea);
  EXPECT_EQ(Msg().textSize, 0);
}

// The tear line is replaced by the program's own only when ReplaceTear is configured and
// replaceTear is passed; tearSeen is set in all four runs.
TEST_F(ClassifyTest, OurTearLineOnlyWhenAskedAndConfigured) {
  for (bool configured : {false, true}) {
    for (bool asked : {false, true}) {
      Config().record.SetByte(cfg::ReplaceTear, configured);
      MsgsClear();
      Read({"Body\r", "--- Other 1.0\r"}, asked);
      EXPECT_EQ(Of(Msg().trailer), Lines{configured && asked ? "--- Korvane 0.92 gamma\r" : "--- Other 1.0\r"});
      EXPECT_TRUE(Msg().tearSeen);
    }
  }
}

TEST_F(ClassifyTest, KludgesFillTheHeaderFields) {
  // INTL gives net and node to both addresses, TOPT and FMPT add the points 7 and 3, and since
  // INTL came first the MSGID changes no zone. REPLYADDR is trimmed of its blanks, and all eight
  // lines stay in the kludge list as well.
  Read({"\001INTL 2:280/1 1:1/2\r", "\001FMPT 3\r", "\001TOPT 7\r", "\001MSGID: 2:280/1.3 0badf00d\r",
        "\001REPLY: 1:1/2 12345678\r", "\001REPLYADDR  joe@example.org  \r",
        "\001REPLYTO 2:280/1 UUCP\r", "\001REPLYALSO list@example.org\r"});
  const CurrentMessage& m = Msg();
  EXPECT_EQ(FtnAddrToStr(m.toAddress), "2:280/1.7");
  EXPECT_EQ(FtnAddrToStr(m.fromAddress), "1:1/2.3");  // INTL came first: MSGID leaves the zone
  EXPECT_EQ(m.msgIdSerial.str(), "0badf00d");
  EXPECT_EQ(m.msgIdText.str(), "2:280/1.3 0badf00d");
  EXPECT_EQ(m.replyText.str(), "1:1/2 12345678");
  EXPECT_EQ(m.replyAddress.str(), "joe@example.org");
  EXPECT_EQ(FtnAddrToStr(m.replyToAddress), "2:280/1");
  EXPECT_EQ(m.replyToName.str(), "UUCP");
  EXPECT_EQ(m.replyAlso.str(), "list@example.org");
  EXPECT_EQ(m.kludges.Count(), 8u);

  // Addresses with zones keep them; a MSGID names the zone of an address without one.
  MsgsClear();
  // Addresses set before the lines are read: the destination keeps zone 3, and the origin without
  // a zone takes zone 4 from the MSGID. The INTL read afterwards changes neither.
  Msg().toAddress = FtnStrToAddr("3:3/3");
  Msg().fromAddress = FtnStrToAddr("280/1");
  Read({"\001MSGID: 4:40/4 1\r", "\001INTL 2:280/1 1:1/2\r"});
  EXPECT_EQ(FtnAddrToStr(Msg().toAddress), "3:3/3");
  EXPECT_EQ(FtnAddrToStr(Msg().fromAddress), "4:280/1");

  // An empty or blank MSGID leaves both the text and the serial empty.
  for (const char* shortId : {"\001MSGID:\r", "\001MSGID: \r"}) {
    MsgsClear();
    Read({shortId});
    EXPECT_EQ(Msg().msgIdText.str(), "") << shortId;
    EXPECT_EQ(Msg().msgIdSerial.str(), "") << shortId;
  }
}

TEST_F(ClassifyTest, SeenByAndPathBlocksCompletedForTheArea) {
  AreaRecord other = AddArea("OTHER", {"2:281/9"});
  AreaRecord area = AddArea("FIDO.TEST", {"2:280/7", "2:281/3"});
  ReadAreaBaseIndexTable();
  // Classifying under the other area first fills the cache for that area's number; the later
  // result shows the cache does not reuse it for FIDO.TEST.
  MsgsSetArea(other);  // caches the other area's SEEN-BY text under its own number
  Read({"SEEN-BY: 280/2\r"});
  MsgsClear();
  MsgsSetArea(area);
  Read({"Text\r", "SEEN-BY: 280/1 2 3\r", "SEEN-BY: 280/4\r", "\001PATH: 280/5\r", "\001PATH: 280/6\r"});
  EXPECT_EQ(Of(Msg().body), Lines{"Text\r"});
  // The last SEEN-BY line gains the subscribers not yet listed, 7 and then 281/3, with net 280
  // left implied after 4. The last PATH line gains node 1 of AKA 1 with net 280 carried.
  EXPECT_EQ(Of(Msg().trailer), (Lines{"SEEN-BY: 280/1 2 3\r", "SEEN-BY: 280/4 7 281/3\r", "\001PATH: 280/5\r",
                                      "\001PATH: 280/6 1\r"}));
  EXPECT_TRUE(Msg().seenByEnded);
  EXPECT_TRUE(Msg().pathEnded);

  // A body line after SEEN-BY ends the block and is kept.
  MsgsClear();
  // MsgsClear leaves the area set, so the block is still completed; the body line ends it.
  Read({"SEEN-BY: 280/2\r", "More text\r"});
  EXPECT_EQ(Of(Msg().trailer), Lines{"SEEN-BY: 280/2 7 281/3\r"});
  EXPECT_EQ(Of(Msg().body), Lines{"More text\r"});
}

TEST_F(ClassifyTest, WithoutAnAreaSeenByAndPathStayAsRead) {
  // The fixture set an empty area record, and with it both lines stay exactly as read.
  Read({"SEEN-BY: 280/2\r", "\001PATH: 280/5\r"});
  EXPECT_EQ(Of(Msg().trailer), (Lines{"SEEN-BY: 280/2\r", "\001PATH: 280/5\r"}));
}

}  // namespace
}  // namespace korv
