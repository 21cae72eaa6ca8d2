/*
 * Tests the FTN address helpers: parsing, the full, 3D and relative text forms, the stored byte
 * layout and filling from a reference address. It also tests AKA matching against the
 * configuration, date text, serial numbers, tear and split lines, and the kludge table. Address
 * cases compare with FtnAddrEqual and check the domain on its own. The AKA fixture rebuilds the
 * configuration in SetUp, so every AKA test starts from the same slots. Serial checks set the
 * shared counter before reading it, so the order of calls inside that test matters.
 */
#include <gtest/gtest.h>

#include "core/ftnaddress.h"
#include "tdb/ftnaka.h"
#include "runtime/ftndate.h"
#include "runtime/ftnserial.h"
#include "tdb/config.h"
#include "tests/support/aka.h"

namespace korv {
namespace {

using test::SetAka;

// Builds an address from zone, net, node, point and an optional domain; the default empty domain
// lets most cases read as four numbers.
FtnAddress A(uint16_t z, uint16_t n, uint16_t f, uint16_t p, std::string d = "") { return {z, n, f, p, d}; }

// A part that fails to parse comes out as zero while the rest is still read: "2:280/x" gives node
// 0 and "70000:280/1" gives zone 0. A 30-character domain is cut to 25 characters.
TEST(FtnAddress, ParseCases) {
  struct Case {
    std::string text;
    FtnAddress want;
  } cases[] = {
      {"2:280/1.5@fidonet", A(2, 280, 1, 5, "fidonet")},
      {"280/1", A(0, 280, 1, 0)},
      {"1", A(0, 0, 1, 0)},
      {"2:280/x", A(2, 280, 0, 0)},
      {"0", A(0, 0, 0, 0)},
      {"  2: 280/  1  ", A(2, 280, 1, 0)},  // leading blanks allowed
      {"2:280 /1", A(2, 0, 1, 0)},          // a blank after a number is not
      {"2:280/65536", A(2, 280, 0, 0)},    // above 65535 is no number, never a wrapped one
      {"70000:280/1", A(0, 280, 1, 0)},
      {"2:280/1.-5", A(2, 280, 1, 0)},
      {"", A(0, 0, 0, 0)},
      {"2:280/1@" + std::string(30, 'd'), A(2, 280, 1, 0, std::string(25, 'd'))},
      {"1:2/3@net.work", A(1, 2, 3, 0, "net.work")},  // the domain goes before the point is looked for
  };
  for (const Case& c : cases) {
    FtnAddress got = FtnStrToAddr(c.text);
    // On failure the input text and the re-rendered address are printed, so a bad case names
    // itself.
    EXPECT_TRUE(FtnAddrEqual(got, c.want) && got.domain == c.want.domain) << c.text << " -> " << FtnAddrToStr(got);
  }
}

TEST(FtnAddress, TextForms) {
  EXPECT_EQ(FtnAddrToStr(A(0, 0, 0, 0)), "0");
  EXPECT_EQ(FtnAddrToStr(A(2, 280, 1, 0)), "2:280/1");
  EXPECT_EQ(FtnAddrToStr(A(2, 280, 1, 5, "fidonet")), "2:280/1.5@fidonet");
  // The 3D form keeps only zone, net and node, dropping point and domain.
  EXPECT_EQ(FtnAddr3DToStr(A(2, 280, 1, 5, "fidonet")), "2:280/1");
  // The longest text keeps its last domain character and parses back to itself.
  FtnAddress longest = A(65535, 65535, 65535, 65535, std::string(25, 'z'));
  std::string text = FtnAddrToStr(longest);
  EXPECT_EQ(text.size(), kMaxAddressText);
  EXPECT_EQ(FtnStrToAddr(text).domain, longest.domain);

  FtnAddress ref = A(2, 280, 1, 0);
  // The relative form drops what matches the reference: same zone gives "net/node", same zone and
  // net gives the node alone, same node gives ".point", and a different zone gives the full form.
  EXPECT_EQ(FtnAddrRelStr(ref, A(2, 281, 5, 0)), "281/5");
  EXPECT_EQ(FtnAddrRelStr(ref, A(2, 280, 7, 0)), "7");
  EXPECT_EQ(FtnAddrRelStr(ref, A(2, 280, 1, 3)), ".3");
  EXPECT_EQ(FtnAddrRelStr(ref, A(1, 280, 1, 0)), "1:280/1");
}

TEST(FtnAddress, StoredLayoutAndFill) {
  // Prefilled with 0xAA so that any byte PutAddress does not write stands out.
  std::array<uint8_t, 40> buf{};
  buf.fill(0xAA);
  // At offset 2 the checks show the zone at +0, the net little-endian at +2 and +3 (280 is 0x18
  // then 0x01), the domain length at +8 and its characters from +9. So "fido" fills 11..14 and
  // byte 15 keeps its 0xAA.
  PutAddress(buf, 2, A(2, 280, 1, 5, "fido"));
  EXPECT_EQ(buf[2], 2);
  EXPECT_EQ(buf[4], 280 & 0xFF);
  EXPECT_EQ(buf[5], 280 >> 8);
  EXPECT_EQ(buf[10], 4);
  EXPECT_EQ(buf[11], 'f');
  EXPECT_EQ(buf[15], 0xAA);  // bytes after the domain are kept
  EXPECT_TRUE(FtnAddrEqual(GetAddress(buf, 2), A(2, 280, 1, 5)));

  // FtnFillAddress takes missing parts from the reference: a bare node 7 becomes 2:280/7, but once
  // a net is given the node stays zero.
  FtnAddress t = A(0, 0, 7, 0);
  FtnFillAddress(A(2, 280, 1, 0), t);
  EXPECT_TRUE(FtnAddrEqual(t, A(2, 280, 7, 0)));
  t = A(0, 5, 0, 0);
  FtnFillAddress(A(2, 280, 1, 0), t);
  EXPECT_TRUE(FtnAddrEqual(t, A(2, 5, 0, 0)));  // net given: the node is not filled
}

// Resets the configuration and fills AKA slots 1, 2, 3 and 5; slot 1 gets 31000, which
// PointConvertBothWays shows is its point net. Slot 4 is written straight with PutAddress as a
// domain with all-zero numbers.
class AkaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config() = Configuration{};
    SetAka(1, A(2, 280, 1, 0, "fidonet"), 31000);
    SetAka(2, A(1, 100, 5, 0, "fidonet"));
    SetAka(3, A(2, 280, 1, 7));
    SetAka(5, A(21, 1, 1, 0, "othernet"));
    PutAddress(Config().record.Span(), cfg::FidoAka(4), A(0, 0, 0, 0, "onlydomain"));
  }
};

// Points count as ours only when a slot holds that exact point: 2:280/1.7 matches slot 3,
// 2:280/1.8 matches nothing.
TEST_F(AkaTest, OurAddresses) {
  EXPECT_TRUE(FtnIsOurAka(A(2, 280, 1, 0)));
  EXPECT_TRUE(FtnIsOurAka(A(2, 280, 1, 7)));
  EXPECT_FALSE(FtnIsOurAka(A(2, 280, 1, 8)));
  EXPECT_FALSE(FtnIsOurAka(A(0, 0, 0, 0)));  // the domain-only slot is empty
  // Slot 6 holds point 9 of 2:280/1 with point net 31000, so the point-net form 2:31000/9 is
  // recognised as well.
  SetAka(6, A(2, 280, 1, 9), 31000);
  EXPECT_TRUE(FtnIsOurAka(A(2, 31000, 9, 0)));  // a point of ours in point-net form
}

// The cases show the order of choice: a domain match, ignoring case, first; then an exact address;
// then the same zone and net, with a missing zone matching any zone. A point-net address goes to
// the slot owning that point net, and with no match at all slot 1 is used.
TEST_F(AkaTest, BestAka) {
  struct Case {
    FtnAddress dest;
    int aka;
  } cases[] = {
      {A(1, 100, 9, 0), 2},               // same zone and net
      {A(2, 280, 1, 7), 3},               // exact match beats the node match of AKA 1
      {A(21, 1, 1, 0, "OTHERNET"), 5},    // the domain wins, in any case
      {A(3, 1, 1, 0), 1},                 // nothing matches: AKA 1
      {A(0, 100, 5, 0), 2},               // no zone counts as any zone
      {A(2, 31000, 4, 0), 1},             // a point-net address goes to the AKA of that point net
  };
  for (const Case& c : cases) EXPECT_EQ(FtnBestAka(c.dest).number, c.aka) << FtnAddrToStr(c.dest);
}

// FtnPointConvert maps both ways through slot 1's point net: 2:31000/4 to 2:280/1.4 and back.
TEST_F(AkaTest, PointConvertBothWays) {
  FtnAddress out;
  ASSERT_TRUE(FtnPointConvert(A(2, 31000, 4, 0), out));
  EXPECT_TRUE(FtnAddrEqual(out, A(2, 280, 1, 4)));
  ASSERT_TRUE(FtnPointConvert(A(2, 280, 1, 4), out));
  EXPECT_TRUE(FtnAddrEqual(out, A(2, 31000, 4, 0)));
  // An address whose AKA has no point net gives false and leaves out all zeros, so callers cannot
  // reuse the earlier result.
  EXPECT_FALSE(FtnPointConvert(A(1, 100, 5, 3), out));  // AKA 2 has no point net
  EXPECT_TRUE(FtnAddrEqual(out, A(0, 0, 0, 0)));
}

// FtnDateStr writes "DD Mon YY  HH:MM:SS" with a two-digit year and two blanks before the time.
TEST(FtnDate, FormAndNormalisation) {
  EXPECT_EQ(FtnDateStr(2000, 1, 5, 9, 3, 7), "05 Jan 00  09:03:07");
  EXPECT_EQ(FtnDateStr(1999, 12, 31, 23, 59, 59), "31 Dec 99  23:59:59");
  // The cases show a leading weekday dropped, missing seconds added as ":00", a one-digit hour
  // padded when two blanks precede it, and trailing blanks removed. "01 Jan 95 1:23:45" comes back
  // unchanged.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mon  1 Jan 95 12:34", " 1 Jan 95  12:34:00"},
      {"01 Jan 95 1:23:45", "01 Jan 95 1:23:45"},
      {"01 Jan 95  1:23:45", "01 Jan 95  01:23:45"},
      {"01 Jan 95  12:34:56", "01 Jan 95  12:34:56"},
      {"01 Jan 95  12:34:56 ", "01 Jan 95  12:34:56"},
      {"01 Jan 95  12:34", "01 Jan 95  12:34:00"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FtnNormaliseDate(c.in), c.out) << "[" << c.in << "]";
}

// FtnNextSerial steps the counter and returns eight lowercase hex digits: after 0x0ABCDEFE it
// gives "0abcdeff" then "0abcdf00", and after 0xFFFFFFFF it wraps to "00000000".
TEST(FtnSerial, ConsecutiveAndLowerCaseHex) {
  FtnSetSerial(0x0ABCDEFE);
  EXPECT_EQ(FtnNextSerial(), "0abcdeff");
  EXPECT_EQ(FtnNextSerial(), "0abcdf00");
  FtnSetSerial(0xFFFFFFFF);
  EXPECT_EQ(FtnNextSerial(), "00000000");
  FtnSeedSerial();
  // Subtracting one undoes the step of FtnNextSerial to recover the seed; masking with 3 keeps
  // bits 0 and 1.
  uint32_t low2 = uint32_t(std::stoul(FtnNextSerial(), nullptr, 16) - 1) & 3;
  EXPECT_EQ(low2, 0u);  // the seed leaves bits 0 and 1 clear
}

TEST(FtnLines, TearAndSplit) {
  EXPECT_EQ(FtnTearLine(), "--- Korvane 0.92 gamma");
  // Builds the split kludge for part 2 of 11 from 2:280/1.
  std::string split = FtnSplitKludge(2, 11, A(2, 280, 1, 0));
  // The 63 characters are a 39-character head, a 7-character field " 0" plus blanks, the
  // 5-character part counter "02/11" and 12 characters of a blank followed by pluses. The head
  // holds "\001SPLIT: ", the date at 8..16, a blank, the time from 18 and " @280/1 " at 26, padded
  // to 39.
  ASSERT_EQ(split.size(), 39u + 7 + 5 + 12);
  EXPECT_EQ(split.substr(0, 8), "\001SPLIT: ");
  EXPECT_EQ(split[17], ' ');
  EXPECT_NE(split[18], ' ');  // one blank between date and time
  EXPECT_EQ(split.substr(26, 8), " @280/1 ");
  EXPECT_EQ(split.substr(39), " 0     02/11 +++++++++++");
}

}  // namespace
}  // namespace korv

#include "runtime/kludge.h"

namespace korv {
namespace {

// Each line is matched against the start of every table entry in turn and the first match wins.
// Matching is case-sensitive and needs the whole prefix, so "SEEN-BY" without its colon and a bare
// " * Origin" are no kludge. Any other line starting with \001, even "\001" alone, is
// kOtherKludge.
TEST(Kludges, FirstMatchingEntryOfTheTable) {
  struct Case {
    const char* line;
    KludgeEntry entry;
  } cases[] = {
      {"AREA:FIDO.TEST\r", kArea},       {"SEEN-BY: 280/1\r", kSeenBy},
      {" * Origin: here (2:280/1)\r", kOrigin}, {"---\r", kDashes},
      {"-----\r", kDashes},              {"\001PATH: 280/1\r", kPath},
      {"\001MSGID: 2:280/1 12345678\r", kMsgId}, {"\001INTL 2:280/1 1:1/2\r", kIntl},
      {"\001TOPT 5\r", kTopt},           {"\001FMPT 3\r", kFmpt},
      {"\001Via 2:280/1\r", kOtherKludge},  // case-sensitive: "Via" is not "VIA"
      {"\001VIA 2:280/1\r", kVia},       {"\001FLAGS DIR\r", kFlags},
      {"\001PID: x\r", kPid},            {"\001REPLY: 2:280/1 1\r", kReply},
      {"\001KRVBAD_AR\r", kBadArea},     {"\001KRVBAD_RE\r", kBadRecipient},
      {"\001REPLYADDR a@b\r", kReplyAddr}, {"\001REPLYTO 2:280/1 UUCP\r", kReplyTo},
      {"\001REPLYALSO x\r", kReplyAlso}, {"\001CHRS: IBMPC 2\r", kOtherKludge},
      {"\001", kOtherKludge},            {"Hello\r", kNoKludge},
      {"area:x\r", kNoKludge},           {"", kNoKludge},
      {"SEEN-BY 280/1\r", kNoKludge},    {" * Origin", kNoKludge},
  };
  for (const Case& c : cases) EXPECT_EQ(FtnKludgeEntry(c.line), c.entry) << c.line;
}

}  // namespace
}  // namespace korv
