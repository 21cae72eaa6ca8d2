/*
 * Tests how SquishLink links reply chains in a Squish base. WriteSquish builds a small .SQD/.SQI
 * pair with a chosen chain order, chosen index records and stale links. Link runs SquishLink on an
 * area record that points at those files, and HeaderLinks reads back each header's reply-to and
 * first-reply fields. The worked examples pin the rules down case by case, and damaged bases must
 * come through byte for byte unchanged with their log lines. A randomized test requires SquishLink
 * to write exactly the same bytes, in both files, as ReferenceLink, a slow and literal walk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <random>

#include "msgbase/squish_layout.h"
#include "core/bytes.h"
#include "tests/util/area_fixture.h"
#include "util/link_chain.h"
#include "util/squish_link.h"

namespace korv::util {
namespace {

// A message of a small Squish base: its subject, UMSGID, the links its header holds before
// linking, whether the index names it and whether its frame identifier is right.
struct SqMessage {
  std::string subject;
  uint32_t umsgid;
  uint32_t replyTo = 0, firstReply = 0;
  // A message with indexed false gets no .SQI record, so any lookup of its UMSGID yields 0. A
  // message with badId true gets a frame identifier other than sqframe::kFrameId.
  bool indexed = true, badId = false;
};

// The two link fields of one header, compared as a pair; the operator<< below lets gtest print a
// mismatch.
struct Links {
  uint32_t replyTo, firstReply;
  friend bool operator==(const Links&, const Links&) = default;
};
std::ostream& operator<<(std::ostream& os, const Links& l) { return os << "{" << l.replyTo << "," << l.firstReply << "}"; }

// Views the string's own bytes, so PutWord/PutDword calls through it change the string in place.
std::span<uint8_t> Span(std::string& b) { return std::span(reinterpret_cast<uint8_t*>(b.data()), b.size()); }
uint32_t Get(const std::string& b, size_t off) {
  return GetDword(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), uint32_t(off));
}

// Frames are packed back to back from sqbase::kSize, so message i's frame starts at sqbase::kSize
// + i * kFrameBytes. The two extra bytes are counted in FrameLength and MsgLength below.
constexpr uint32_t kFrameBytes = sqframe::kSize + sqmsg::kSize + 2;

// The frames lie in the file in the order of the messages given; the message chain (and the index) go
// in the order given by chain. extraIndex adds records (frame offset of message i, UMSGID) after
// the others. Returns the frame offsets.
std::vector<uint32_t> WriteSquish(const test::TempDir& dir, const std::string& base, const std::vector<SqMessage>& msgs,
                                  const std::vector<size_t>& chain,
                                  const std::vector<std::pair<size_t, uint32_t>>& extraIndex = {}) {
  // The data file starts zero-filled, so every field not set here reads 0. The index string grows
  // by one record per addIndex call.
  std::string sqd(sqbase::kSize + msgs.size() * kFrameBytes, '\0'), sqi;
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < msgs.size(); ++i) offsets.push_back(uint32_t(sqbase::kSize + i * kFrameBytes));
  std::span<uint8_t> b = Span(sqd);
  PutWord(b, sqbase::HeaderLength, sqbase::kSize);
  // NumMsgs and HighMsg count the chained messages. A frame left out of chain stays all zero.
  PutDword(b, sqbase::NumMsgs, uint32_t(chain.size()));
  PutDword(b, sqbase::HighMsg, uint32_t(chain.size()));
  PutDword(b, sqbase::NextUid, 1000);
  // FirstFrame and LastFrame follow the chain order, not the file order, and are 0 for an empty
  // chain.
  PutDword(b, sqbase::FirstFrame, chain.empty() ? 0 : offsets[chain.front()]);
  PutDword(b, sqbase::LastFrame, chain.empty() ? 0 : offsets[chain.back()]);
  PutDword(b, sqbase::EndFrame, uint32_t(sqd.size()));
  PutWord(b, sqbase::FrameHeaderLength, sqframe::kSize);
  auto addIndex = [&](uint32_t offset, uint32_t umsgid) {
    std::string rec(sqidx::kSize, '\0');
    PutDword(Span(rec), sqidx::FrameOffset, offset);
    PutDword(Span(rec), sqidx::Umsgid, umsgid);
    sqi += rec;
  };
  // Walking in chain order makes Next/Prev point at chain neighbours and writes the index records
  // in chain order.
  for (size_t k = 0; k < chain.size(); ++k) {
    const SqMessage& m = msgs[chain[k]];
    const uint32_t at = offsets[chain[k]];
    PutDword(b, at + sqframe::Id, m.badId ? 0x12345678 : sqframe::kFrameId);
    PutDword(b, at + sqframe::Next, k + 1 < chain.size() ? offsets[chain[k + 1]] : 0);
    PutDword(b, at + sqframe::Prev, k ? offsets[chain[k - 1]] : 0);
    PutDword(b, at + sqframe::FrameLength, sqmsg::kSize + 2);
    PutDword(b, at + sqframe::MsgLength, sqmsg::kSize + 2);
    PutDword(b, at + sqframe::CtrlLength, 1);
    const uint32_t h = at + sqframe::kSize;
    // The subject is copied to byte 76 of the message header and cut at 72 bytes. No terminator is
    // written; shorter subjects end in the zero fill.
    std::copy(m.subject.begin(), m.subject.begin() + std::min<size_t>(m.subject.size(), 72), sqd.begin() + h + 76);
    PutDword(b, h + sqmsg::ReplyTo, m.replyTo);
    PutDword(b, h + sqmsg::Replies, m.firstReply);
    if (m.indexed) addIndex(at, m.umsgid);
  }
  // Extra records come after all the others, so a frame can be named twice. In ReferenceLink, uid
  // returns the first record found for an offset.
  for (auto [i, umsgid] : extraIndex) addIndex(offsets[i], umsgid);
  dir.Write(base + ".SQD", sqd);
  dir.Write(base + ".SQI", sqi);
  return offsets;
}

std::vector<size_t> InOrder(size_t n) {
  std::vector<size_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Linking exactly as the DOS program did: a list kept in frame offset order by insertion, chains
// taken by walking the list again for every key, UMSGIDs found by searching the index from the
// start, and each linked header read and written back whole. Frames with a bad identifier stay
// out of the chains.
void ReferenceLink(const std::string& base) {
  const int sqd = open((base + ".SQD").c_str(), O_RDWR), sqi = open((base + ".SQI").c_str(), O_RDONLY);
  uint8_t bh[sqbase::kSize];
  (void)!pread(sqd, bh, sizeof bh, 0);
  std::vector<std::pair<uint32_t, uint32_t>> index;  // frame offset, UMSGID
  // Reads fixed-size records until a short read, which means the end of the file.
  for (uint8_t rec[sqidx::kSize]; pread(sqi, rec, sizeof rec, off_t(index.size() * sqidx::kSize)) == sizeof rec;)
    index.emplace_back(GetDword(rec, sqidx::FrameOffset), GetDword(rec, sqidx::Umsgid));
  struct Entry {
    uint32_t key, position;
  };
  std::list<Entry> list;
  // Follows Next from FirstFrame until a 0 link, visiting frames in chain order.
  for (uint32_t at = GetDword(bh, sqbase::FirstFrame); at != 0;) {
    uint8_t f[sqframe::kSize + sqmsg::kSize];
    (void)!pread(sqd, f, sizeof f, at);
    SquishMsgHeader h;
    std::copy(f + sqframe::kSize, f + sizeof f, h.bytes.begin());
    // A frame with a wrong identifier is left out of the list, but its Next link is still
    // followed.
    if (GetDword(f, sqframe::Id) == sqframe::kFrameId) {
      Entry e{SubjectKey(h.Text(sqmsg::Subject)), at};
      auto it = list.begin();
      while (it != list.end() && it->position < at) ++it;
      list.insert(it, e);
    }
    at = GetDword(f, sqframe::Next);
  }
  // A linear search from the start of the index; it returns the first matching record's UMSGID, or
  // 0 when no record names the offset.
  auto uid = [&](uint32_t offset) {
    for (auto [o, u] : index)
      if (o == offset) return u;
    return 0u;
  };
  for (;;) {
    // A key of 0 marks an entry already taken. Each round therefore starts at the lowest-offset
    // entry whose key is still unused.
    auto first = std::find_if(list.begin(), list.end(), [](const Entry& e) { return e.key != 0; });
    if (first == list.end()) break;
    const uint32_t key = first->key;
    std::vector<uint32_t> taken;
    for (auto it = first; it != list.end(); ++it)
      if (it->key == key) taken.push_back(it->position), it->key = 0;
    for (size_t i = 0; i < taken.size(); ++i) {
      // A lone message is no chain, and its header is never rewritten.
      if (taken.size() < 2) break;
      uint8_t h[sqmsg::kSize];
      (void)!pread(sqd, h, sizeof h, taken[i] + sqframe::kSize);
      // The first message of a chain keeps its ReplyTo and the last keeps its Replies. For taken =
      // [A, B, C]: A.Replies = uid(B), B gets uid(A) and uid(C), C.ReplyTo = uid(B).
      if (i > 0) PutDword(h, sqmsg::ReplyTo, uid(taken[i - 1]));
      if (i + 1 < taken.size()) PutDword(h, sqmsg::Replies, uid(taken[i + 1]));
      (void)!pwrite(sqd, h, sizeof h, taken[i] + sqframe::kSize);
    }
  }
  close(sqd);
  close(sqi);
}

class LinkSquishTest : public test::ScreenTest {
 protected:
  // Builds an area record whose path is the base inside sys and returns SquishLink's result.
  bool Link(const std::string& base, const std::string& name = "SQ.ECHO") {
    AreaRecord a;
    a.SetText(area::FidoName, name);
    a.SetText(area::FidoPath, sys / base);
    a.SetByte(area::FidoBaseType, 2);
    Progress progress(" Link ");
    return SquishLink(a, progress);
  }
  // Returns the links in the order of the offsets given, which is the file order when
  // WriteSquish's result is passed.
  std::vector<Links> HeaderLinks(const std::string& base, const std::vector<uint32_t>& offsets) {
    std::string sqd = sys.Read(base + ".SQD");
    std::vector<Links> out;
    for (uint32_t at : offsets)
      out.push_back({Get(sqd, at + sqframe::kSize + sqmsg::ReplyTo), Get(sqd, at + sqframe::kSize + sqmsg::Replies)});
    return out;
  }
};

struct SquishCase {
  const char* name;
  std::vector<SqMessage> msgs;
  std::vector<size_t> chain;  // empty: the file order
  // One entry per message, in file order.
  std::vector<Links> expected;
};

TEST_F(LinkSquishTest, WorkedExamples) {
  // First case traced: "Hello", "RE: Hello" and "re: Hello" share a chain, while "Re: hello"
  // stands alone and keeps {9,9}. The chain gives {5,12}, {11,14}, {12,0}: the first message keeps
  // its reply-to of 5 and the last keeps its first reply of 0.
  const std::vector<SquishCase> cases = {
      {"one leading RE: goes, in any case; the subject's own case counts",
       {{"Hello", 11, 5, 6}, {"RE: Hello", 12, 7, 8}, {"Re: hello", 13, 9, 9}, {"re: Hello", 14}}, {},
       {{5, 12}, {11, 14}, {9, 9}, {12, 0}}},
      {"RE: RE: Hello does not join the chain of Hello",
       {{"Hello", 11}, {"RE: RE: Hello", 12, 3, 3}, {"RE: Hello", 13}}, {},
       {{0, 13}, {3, 3}, {11, 0}}},
      {"the first of a chain keeps its reply-to, the last its first reply",
       {{"Topic", 11, 99, 98}, {"Topic", 12, 97, 96}}, {},
       {{99, 12}, {11, 96}}},
      {"chains follow the frame offsets, not the message chain",
       {{"Topic", 11}, {"Topic", 12}, {"Topic", 13}}, {2, 0, 1},
       {{0, 12}, {11, 13}, {12, 0}}},
      {"a neighbour the index does not name gives UMSGID 0",
       {{"Topic", 11, 0, 0, false}, {"Topic", 12, 55, 0}}, {},
       {{0, 12}, {0, 0}}},
      {"a frame with a bad identifier is passed over and never written",
       {{"Topic", 11}, {"Topic", 12, 5, 5, true, true}, {"Topic", 13}}, {},
       {{0, 13}, {5, 5}, {11, 0}}},
      {"empty subjects are never linked", {{"", 11, 1, 1}, {"", 12, 2, 2}}, {}, {{1, 1}, {2, 2}}},
  };
  for (const SquishCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> offsets = WriteSquish(sys, "sq", c.msgs, c.chain.empty() ? InOrder(c.msgs.size()) : c.chain);
    // The index is saved before linking, so the last check proves that linking leaves .SQI
    // untouched.
    const std::string index = sys.Read("sq.SQI");
    EXPECT_FALSE(Link("sq"));
    EXPECT_EQ(HeaderLinks("sq", offsets), c.expected);
    EXPECT_EQ(sys.Read("sq.SQI"), index);
  }
}

TEST_F(LinkSquishTest, DamagedBasesAreSkippedWithTheirLogLines) {
  const std::vector<SqMessage> msgs = {{"Topic", 11}, {"Topic", 12}, {"Topic", 13}};
  // The chain leaves the file at its second frame.
  std::vector<uint32_t> offsets = WriteSquish(sys, "chain", msgs, InOrder(3));
  std::string sqd = sys.Read("chain.SQD");
  // The second frame's Next now points past the end of the file.
  PutDword(Span(sqd), offsets[1] + sqframe::Next, 999999);
  sys.Write("chain.SQD", sqd);
  EXPECT_FALSE(Link("chain", "CHAIN.ECHO"));
  // The file must be unchanged. Frames 0 and 1 share a subject, so even they must not be linked
  // before the break is found.
  EXPECT_EQ(sys.Read("chain.SQD"), sqd);
  // A header whose frame header length is wrong.
  WriteSquish(sys, "header", msgs, InOrder(3));
  sqd = sys.Read("header.SQD");
  PutWord(Span(sqd), sqbase::FrameHeaderLength, 30);
  sys.Write("header.SQD", sqd);
  EXPECT_FALSE(Link("header", "HEADER.ECHO"));
  EXPECT_EQ(sys.Read("header.SQD"), sqd);
  std::string log = LogText();
  EXPECT_NE(log.find("[Squish] Mingled (what?!) squish frame found! Please rebuild " + sys / "chain !"), std::string::npos) << log;
  EXPECT_NE(log.find("[Squish] Damaged base header in " + sys / "header"), std::string::npos);
  EXPECT_NE(log.find("[UtilLinkSquishArea] Failed to initialize HEADER.ECHO"), std::string::npos);
}

// Many small bases with shuffled message chains, messages missing from the index or named
// twice, bad frame identifiers and old links: the fast linking writes the same bytes as the
// literal one.
TEST_F(LinkSquishTest, SameBytesAsWalkingTheListForEveryChain) {
  // A fixed seed makes each failing round reproducible by its number.
  std::mt19937 rnd(11);
  auto pick = [&](uint32_t n) { return uint32_t(rnd() % n); };
  // The subjects cover an empty subject, case variants of one reply prefix, a doubled prefix and a
  // bare prefix.
  const char* subjects[] = {"", "Hello", "RE: Hello", "Re: Hello", "re: hello", "RE: RE: Hello", "World", "RE: World", "RE: "};
  for (int round = 0; round < 400; ++round) {
    const size_t n = pick(30);
    std::vector<SqMessage> msgs(n);
    for (size_t i = 0; i < n; ++i) {
      SqMessage& m = msgs[i];
      m.subject = subjects[pick(9)];
      m.umsgid = 100 + pick(1000);
      // About one message in three gets a stale link below 50.
      m.replyTo = pick(3) ? 0 : pick(50);
      m.firstReply = pick(3) ? 0 : pick(50);
      m.indexed = pick(8) != 0;
      m.badId = pick(25) == 0;
    }
    std::vector<size_t> chain = InOrder(n);
    if (pick(2)) std::shuffle(chain.begin(), chain.end(), rnd);
    std::vector<std::pair<size_t, uint32_t>> extra;
    // In a quarter of the rounds one frame is named twice, with UMSGID 7777. The n check avoids
    // pick(0), which would take a remainder by zero.
    if (n && pick(4) == 0) extra.emplace_back(pick(uint32_t(n)), 7777);
    // Both bases are built identically, so any difference afterwards comes from the two linkers.
    WriteSquish(sys, "fast", msgs, chain, extra);
    WriteSquish(sys, "ref", msgs, chain, extra);
    Link("fast");
    ReferenceLink(sys / "ref");
    // ASSERT stops at the first differing round.
    ASSERT_EQ(sys.Read("fast.SQD"), sys.Read("ref.SQD")) << "round " << round;
    ASSERT_EQ(sys.Read("fast.SQI"), sys.Read("ref.SQI"));
  }
}

}  // namespace
}  // namespace korv::util
