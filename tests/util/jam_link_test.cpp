/*
 * Tests JAM reply linking. WriteJam builds small .JHR/.JDX bases byte by byte, and
 * LinkJamTest::Link runs JamLink on them. The header link fields are then checked against four
 * things: worked examples, log lines for damaged and locked bases, and, over random bases, the
 * bytes written by ReferenceLink, a literal linker that searches its records from the start.
 * FirstIndex, the key-to-first-position table, is tested on its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>

#include "msgbase/jam_area.h"
#include "msgbase/jam_layout.h"
#include "platform/filelock.h"
#include "core/bytes.h"
#include "tests/util/area_fixture.h"
#include "util/jam_link.h"
#include "util/jam_link_records.h"

namespace korv::util {
namespace {

// Stands for no CRC and, in index records, no header offset; a JamSpec with msgId or reply left at
// kNone takes part in no match.
constexpr uint32_t kNone = kJamNone;

// A message of a small JAM base: its number, CRCs and the links its header holds before linking.
struct JamSpec {
  uint32_t number;
  uint32_t msgId = kNone, reply = kNone;
  // Written to three consecutive dwords from jamhdr::ReplyTo, which HeaderLinks reads back as
  // replyTo, firstReply, nextReply; these are the links a header keeps when linking leaves it
  // untouched.
  uint32_t links[3] = {0, 0, 0};
  // False writes a different signature, so reading that header fails.
  bool signed_ = true;
};

// Compared whole in EXPECT_EQ; the operator<< below lets gtest print a mismatch as
// {replyTo,firstReply,nextReply}.
struct Links {
  uint32_t replyTo, firstReply, nextReply;
  friend bool operator==(const Links&, const Links&) = default;
};
std::ostream& operator<<(std::ostream& os, const Links& l) {
  return os << "{" << l.replyTo << "," << l.firstReply << "," << l.nextReply << "}";
}

// Views the string's bytes as a span so the dword helpers of core/bytes can work on test buffers.
void Put(std::string& b, size_t off, uint32_t v) {
  PutDword(std::span(reinterpret_cast<uint8_t*>(b.data()), b.size()), uint32_t(off), v);
}
uint32_t Get(const std::string& b, size_t off) {
  return GetDword(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), uint32_t(off));
}

// The .JHR and .JDX files: every header followed by a subject subfield; index position k names
// the message indexOf[k] (-1: a missing record). Returns the header offsets.
std::vector<uint32_t> WriteJam(const test::TempDir& dir, const std::string& base, uint32_t baseNumber,
                               const std::vector<JamSpec>& msgs, const std::vector<int>& indexOf) {
  // Starts with a zeroed base header, so the first message header sits at offset jambase::kSize.
  std::string jhr(jambase::kSize, '\0'), jdx;
  Put(jhr, jambase::Signature, kJamSignature);
  Put(jhr, jambase::PasswordCrc, kNone);
  Put(jhr, jambase::BaseMsgNum, baseNumber);
  Put(jhr, jambase::ActiveMsgs, uint32_t(msgs.size()));
  std::vector<uint32_t> offsets;
  for (const JamSpec& m : msgs) {
    // Taken before appending, so it is the header's start; each message then adds jamhdr::kSize +
    // 15 bytes (8 subfield bytes plus "subject").
    offsets.push_back(uint32_t(jhr.size()));
    std::string h(jamhdr::kSize, '\0'), sub = std::string(8, '\0') + "subject";
    Put(h, jamhdr::Signature, m.signed_ ? kJamSignature : 0x4D414A58);
    Put(h, jamhdr::SubfieldLength, uint32_t(sub.size()));
    Put(sub, jamsub::Id, kJamSubject);
    Put(sub, jamsub::DataLength, 7);
    Put(h, jamhdr::MsgIdCrc, m.msgId);
    Put(h, jamhdr::ReplyCrc, m.reply);
    for (int i = 0; i < 3; ++i) Put(h, jamhdr::ReplyTo + 4 * i, m.links[i]);
    Put(h, jamhdr::MsgNum, m.number);
    Put(h, jamhdr::PasswordCrc, kNone);
    jhr += h + sub;
  }
  for (int i : indexOf) {
    std::string rec(jamidx::kSize, '\0');
    Put(rec, jamidx::ReceiverCrc, kNone);
    // A negative entry becomes a kNone offset; a position may name the same message as another
    // one, which the random test uses.
    Put(rec, jamidx::HeaderOffset, i < 0 ? kNone : offsets[size_t(i)]);
    jdx += rec;
  }
  dir.Write(base + ".JHR", jhr);
  dir.Write(base + ".JDX", jdx);
  dir.Write(base + ".JDT", "");
  dir.Write(base + ".JLR", "");
  return offsets;
}

// Identity index, one record per message in order: Straight(3) is {0, 1, 2}.
std::vector<int> Straight(size_t n) {
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = int(i);
  return v;
}

// Linking exactly as the DOS program did: the records in a list searched from the start for
// every message, reply chains walked link by link (at most as many steps as records), and every
// linked header read and written back whole through the index record of its number.
bool ReferenceLink(const std::string& base) {
  struct Rec {
    uint32_t num, msgId, reply, replyTo = 0, first = 0, next = 0;
  };
  const int jhr = open((base + ".JHR").c_str(), O_RDWR), jdx = open((base + ".JDX").c_str(), O_RDONLY);
  uint8_t bh[jambase::kSize];
  // A short base header read leaves ok false, so neither loop below runs.
  bool ok = pread(jhr, bh, sizeof bh, 0) == sizeof bh;
  const uint32_t baseNumber = GetDword(bh, jambase::BaseMsgNum);
  std::vector<Rec> recs;
  // A header counts only past the base header, read in full and carrying the JAM signature.
  auto header = [&](uint32_t offset, uint8_t* h) {
    return offset >= jambase::kSize && pread(jhr, h, jamhdr::kSize, offset) == jamhdr::kSize &&
           GetDword(std::span<const uint8_t>(h, jamhdr::kSize), jamhdr::Signature) == kJamSignature;
  };
  // Linear search from the start that returns the first match, or -1.
  auto find = [&](auto pred) -> long {
    for (size_t i = 0; i < recs.size(); ++i)
      if (pred(recs[i])) return long(i);
    return -1;
  };
  // Follows next-reply links from `at` to the last reachable record. With sameReply it stops
  // before a record whose reply CRC differs. The step bound of recs.size() ends cycles made by
  // duplicate numbers.
  auto last = [&](long at, bool sameReply, uint32_t crc) {
    for (size_t steps = 0; steps < recs.size(); ++steps) {
      const uint32_t n = recs[size_t(at)].next;
      if (n == 0) break;
      long to = find([&](const Rec& r) { return r.num == n; });
      if (to < 0 || (sameReply && recs[size_t(to)].reply != crc)) break;
      at = to;
    }
    return size_t(at);
  };
  // Scan in index order. Missing records are skipped; a bad header clears ok and ends the scan, so
  // the write loop writes nothing.
  for (uint32_t pos = 0; ok; ++pos) {
    uint8_t rec[jamidx::kSize], h[jamhdr::kSize];
    if (pread(jdx, rec, sizeof rec, off_t(pos) * jamidx::kSize) != sizeof rec) break;
    const uint32_t offset = GetDword(rec, jamidx::HeaderOffset);
    if (offset == kNone) continue;
    if (!(ok = header(offset, h))) break;
    Rec m{GetDword(h, jamhdr::MsgNum), GetDword(h, jamhdr::MsgIdCrc), GetDword(h, jamhdr::ReplyCrc)};
    // The parent is the first earlier record with that MSGID CRC; failing that, the reply joins
    // the chain of an earlier message with the same reply CRC and takes its replyTo. With three
    // replies to X and no parent: 2 finds 1, so 1.next=2; 3 walks 1→2, so 2.next=3.
    if (m.reply != kNone) {
      if (long p = find([&](const Rec& r) { return r.msgId == m.reply; }); p >= 0) {
        Rec& parent = recs[size_t(p)];
        m.replyTo = parent.num;
        if (parent.first == 0) parent.first = m.num;
        else if (long f = find([&](const Rec& r) { return r.num == parent.first; }); f >= 0)
          recs[last(f, false, 0)].next = m.num;
      } else if (long s = find([&](const Rec& r) { return r.reply == m.reply; }); s >= 0) {
        size_t l = last(s, true, m.reply);
        recs[l].next = m.num;
        m.replyTo = recs[l].replyTo;
      }
    }
    recs.push_back(m);
  }
  for (size_t i = 0; ok && i < recs.size(); ++i) {
    const Rec& r = recs[i];
    // Records with no links keep their header as it was, and numbers below the base number have no
    // index position, so both are passed over.
    if ((r.replyTo | r.first | r.next) == 0 || r.num < baseNumber) continue;
    uint8_t rec[jamidx::kSize], h[jamhdr::kSize];
    // The header is found through index position num - baseNumber. A short read or missing record
    // stops writing with ok false, while headers already written stay written.
    const uint32_t offset = pread(jdx, rec, sizeof rec, off_t(r.num - baseNumber) * jamidx::kSize) == sizeof rec
                                ? GetDword(rec, jamidx::HeaderOffset) : kNone;
    if (!(ok = offset != kNone && header(offset, h))) break;
    PutDword(h, jamhdr::ReplyTo, r.replyTo);
    PutDword(h, jamhdr::FirstReply, r.first);
    PutDword(h, jamhdr::NextReply, r.next);
    ok = pwrite(jhr, h, sizeof h, offset) == sizeof h;
  }
  close(jhr);
  close(jdx);
  return ok;
}

class LinkJamTest : public test::ScreenTest {
 protected:
  // Builds an area record in memory with base type 3 and the base's path, and returns what JamLink
  // returns.
  bool Link(const std::string& base, const std::string& name = "JAM.ECHO") {
    AreaRecord a;
    a.SetText(area::FidoName, name);
    a.SetText(area::FidoPath, sys / base);
    a.SetByte(area::FidoBaseType, 3);
    Progress progress(" Link ");
    return JamLink(a, progress);
  }
  // Reads the three link dwords at each given header offset straight from the .JHR file.
  std::vector<Links> HeaderLinks(const std::string& base, const std::vector<uint32_t>& offsets) {
    std::string jhr = sys.Read(base + ".JHR");
    std::vector<Links> out;
    for (uint32_t at : offsets)
      out.push_back({Get(jhr, at + jamhdr::ReplyTo), Get(jhr, at + jamhdr::FirstReply), Get(jhr, at + jamhdr::NextReply)});
    return out;
  }
};

struct JamCase {
  const char* name;
  uint32_t baseNumber;
  std::vector<JamSpec> msgs;
  std::vector<int> indexOf;  // empty: one record per message in order
  std::vector<Links> expected;
};

// A and B serve as MSGID and reply CRCs; X is a reply CRC that no message has as its MSGID.
constexpr uint32_t A = 0xA, B = 0xB, X = 0x77;

// The table the links are found through keeps the first position of every key, whatever the
// keys and however far it grows past what was reserved.
TEST(FirstIndex, FirstPositionOfEveryKeyThroughGrowth) {
  // Reserving 4 and then adding over 5000 keys forces growth; try_emplace on the map keeps the
  // first position of each key to compare against.
  FirstIndex index;
  index.Reserve(4);
  std::mt19937 rng(5);
  std::vector<uint32_t> keys{0, 0xFFFFFFFF, 1, 16, 32, 0x80000000};
  for (int i = 0; i < 5000; ++i) keys.push_back(rng() % 3000);  // many repeats, many collisions
  std::map<uint32_t, uint32_t> first;
  for (uint32_t pos = 0; pos < keys.size(); ++pos) {
    index.Add(keys[pos], pos);
    first.try_emplace(keys[pos], pos);
  }
  for (const auto& [key, pos] : first) EXPECT_EQ(index.Find(key), pos) << key;
  // The random keys stay below 3000 and 5000 is not among the fixed ones, so it must be absent.
  EXPECT_EQ(index.Find(5000), std::nullopt);
  EXPECT_EQ(FirstIndex().Find(0), std::nullopt);
}

TEST_F(LinkJamTest, WorkedExamples) {
  // For the first case: 2 makes 1.first=2; 3 walks from 2, so 2.next=3; 4 walks 2→3, so 3.next=4.
  // Each reply gets replyTo 1.
  const std::vector<JamCase> cases = {
      {"a parent and three replies in index order", 1,
       {{1, A}, {2, kNone, A}, {3, kNone, A}, {4, kNone, A}}, {},
       {{0, 2, 0}, {1, 0, 3}, {1, 0, 4}, {1, 0, 0}}},
      {"a reply whose parent comes later keeps its links, and so does the parent", 1,
       {{1, kNone, A, {9, 9, 9}}, {2, A, kNone, {7, 0, 0}}}, {},
       {{9, 9, 9}, {7, 0, 0}}},
      {"replies without their parent follow each other and reply to nothing", 1,
       {{1, kNone, X, {5, 5, 5}}, {2, kNone, X}, {3, kNone, X}}, {},
       {{0, 0, 2}, {0, 0, 3}, {0, 0, 0}}},
      {"replies before the parent stay apart from those after it", 1,
       {{1, kNone, A}, {2, A}, {3, kNone, A}, {4, kNone, A}}, {},
       {{0, 0, 0}, {0, 3, 0}, {2, 0, 4}, {2, 0, 0}}},
      {"of two messages with the same MSGID CRC the first is the parent", 1,
       {{1, A}, {2, A}, {3, kNone, A}}, {},
       {{0, 3, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"a reply that is a parent itself", 1,
       {{1, A}, {2, B, A}, {3, kNone, B}, {4, kNone, A}}, {},
       {{0, 2, 0}, {1, 3, 4}, {2, 0, 0}, {1, 0, 0}}},
      {"numbers from the base number, missing index records passed over", 100,
       {{100, A}, {101, kNone, A}, {103, kNone, A}}, {0, 1, -1, 2},
       {{0, 101, 0}, {100, 0, 103}, {100, 0, 0}}},
      // Two messages numbered 2: the next-reply link 2 leads back to the first of them, a cycle
      // the walk leaves after as many steps as there are messages. Each number names one header.
      {"duplicate numbers make a cycle that the walk leaves", 1,
       {{1, A}, {2, kNone, A}, {2, kNone, A}, {3, kNone, A, {8, 8, 8}}}, {},
       {{0, 2, 0}, {1, 0, 0}, {1, 0, 0}, {8, 8, 8}}},
  };
  for (const JamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> offsets = WriteJam(sys, "jam", c.baseNumber, c.msgs, c.indexOf.empty() ? Straight(c.msgs.size()) : c.indexOf);
    EXPECT_FALSE(Link("jam"));
    EXPECT_EQ(HeaderLinks("jam", offsets), c.expected);
  }
  // None of the worked examples may produce a [JAM] log line.
  EXPECT_EQ(LogText().find("[JAM]"), std::string::npos);
}

// Each of the three bases fails at a different stage, and the log has to name each one.
TEST_F(LinkJamTest, DamagedHeadersEndTheAreaWithTheirLogLines) {
  // In the scan: nothing is written.
  std::vector<JamSpec> msgs = {{1, A}, {2, kNone, A}, {3, kNone, A}};
  msgs[2].signed_ = false;
  WriteJam(sys, "scan", 1, msgs, Straight(3));
  const std::string before = sys.Read("scan.JHR");
  EXPECT_FALSE(Link("scan", "SCAN.ECHO"));
  EXPECT_EQ(sys.Read("scan.JHR"), before);
  // While writing: message 7 has no index record; the links before it are written.
  std::vector<uint32_t> offsets = WriteJam(sys, "write", 1, {{1, A}, {2, kNone, A}, {7, kNone, A}}, Straight(3));
  EXPECT_FALSE(Link("write", "WRITE.ECHO"));
  EXPECT_EQ(HeaderLinks("write", offsets), (std::vector<Links>{{0, 2, 0}, {1, 0, 7}, {0, 0, 0}}));
  // A base header without signature: not linked at all.
  WriteJam(sys, "nosig", 1, {{1, A}, {2, kNone, A}}, Straight(2));
  std::string jhr = sys.Read("nosig.JHR");
  // Overwriting the first signature byte damages the base header.
  jhr[0] = 'X';
  sys.Write("nosig.JHR", jhr);
  EXPECT_FALSE(Link("nosig", "NOSIG.ECHO"));
  EXPECT_EQ(sys.Read("nosig.JHR"), jhr);
  std::string log = LogText();
  EXPECT_NE(log.find("[JAM] Error reading message header for SCAN.ECHO in msg 3, possible index failure ?"), std::string::npos) << log;
  EXPECT_NE(log.find("[JAM] Error reading message header for WRITE.ECHO in msg 7, possible index failure?"), std::string::npos);
  EXPECT_NE(log.find("[JAM] Damaged messagebase NOSIG.ECHO (no signature); not linked"), std::string::npos);
}

TEST_F(LinkJamTest, BaseLockedByAnotherProgramIsNotLinked) {
  WriteJam(sys, "jam", 1, {{1, A}, {2, kNone, A}}, Straight(2));
  const std::string before = sys.Read("jam.JHR");
  // A second descriptor holds the lock on the first byte of the .JHR, so JamLink has to give up
  // and log a timeout.
  int other = open((sys / "jam.JHR").c_str(), O_RDWR);
  ASSERT_TRUE(LockFirstByte(other));
  EXPECT_FALSE(Link("jam"));
  close(other);
  EXPECT_EQ(sys.Read("jam.JHR"), before);
  EXPECT_NE(LogText().find("[JAM] Timeout on file lock request for " + sys / "jam"), std::string::npos);
}

// Many small bases of every shape, among them the damaged ones: the fast linking writes the
// same bytes as the literal one.
TEST_F(LinkJamTest, SameBytesAsSearchingTheRecordsFromTheStart) {
  std::mt19937 rnd(7);
  auto pick = [&](uint32_t n) { return uint32_t(rnd() % n); };
  const uint32_t crcs[] = {kNone, 1, 2, 3, 4, 5};
  for (int round = 0; round < 600; ++round) {
    // Base numbers include 0 and 50, and numbers below the base number are made by the damage
    // cases below.
    const uint32_t baseNumber = std::vector<uint32_t>{0, 1, 1, 1, 50}[pick(5)];
    const size_t n = pick(40);
    std::vector<JamSpec> msgs(n);
    for (size_t i = 0; i < n; ++i) {
      JamSpec& m = msgs[i];
      m.number = baseNumber + uint32_t(i);
      switch (pick(round % 3 == 0 ? 12 : 60)) {  // every third base is damaged more often
        // Damage cases: a duplicate of an earlier number, number 0, a number past the index, or,
        // three times in four, a header left signed.
        case 0: m.number = i ? msgs[pick(uint32_t(i))].number : 0; break;
        case 1: m.number = 0; break;
        case 2: m.number = baseNumber + uint32_t(n) + pick(3); break;
        case 3: m.signed_ = pick(4) != 0; break;
      }
      m.msgId = crcs[pick(6)];
      // One time in four the reply is kNone outright; otherwise it is drawn from the same CRCs as
      // the MSGIDs, so parents and siblings match often.
      m.reply = crcs[pick(4) ? pick(6) : 0];
      // Each stale link is nonzero one time in three.
      for (uint32_t& l : m.links) l = pick(3) ? 0 : pick(50);
    }
    std::vector<int> indexOf = Straight(n);
    for (int& i : indexOf)
      if (pick(20) == 0) i = pick(3) ? -1 : int(pick(uint32_t(n)));
    WriteJam(sys, "fast", baseNumber, msgs, indexOf);
    WriteJam(sys, "ref", baseNumber, msgs, indexOf);
    Link("fast");
    ReferenceLink(sys / "ref");
    // ASSERT stops at the first round whose bytes differ and names it.
    ASSERT_EQ(sys.Read("fast.JHR"), sys.Read("ref.JHR")) << "round " << round;
    ASSERT_EQ(sys.Read("fast.JDX"), sys.Read("ref.JDX"));
  }
}

}  // namespace
}  // namespace korv::util
