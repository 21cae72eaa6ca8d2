// The one-rewrite JAM purge against a purge that runs pass after pass, each pass a full rewrite
// of the base that drops at most 128 messages over the limit, on many generated bases.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "fixtures/jam_fixture.h"
#include "tests/util/area_fixture.h"
#include "util/jam_purge.h"
#include "util/msg_purge.h"
#include "util/purge.h"

namespace korv::util {
namespace {

constexpr uint32_t kMissing = 0xFFFFFFFF, kDay = 86400;
constexpr int64_t kNow = 1800000000;

uint32_t Get32(const std::string& b, uint64_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}
void Put32(std::string& b, uint64_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The purge pass by pass, as the algorithm was first written down, with these decisions: dates
// are unsigned, a message without "date processed" counts by "date written", the pass drops by
// the table the pass before built (two tables), between equal dates the message entered first
// is older, a gap larger than the .JHR could hold headers is an order error, and an emptied
// base numbers on after its last index record.
namespace literal {

struct Entry {
  uint32_t date, offset;
};

// The 128 oldest kept messages of a pass, by date processed and offset in the new base.
struct Table {
  std::vector<Entry> entries;
  void Enter(uint32_t date, uint32_t offset) {
    auto at = std::upper_bound(entries.begin(), entries.end(), date,
                               [](uint32_t d, const Entry& e) { return d < e.date; });
    entries.insert(at, {date, offset});
    if (entries.size() > 128) entries.pop_back();
  }
  bool Take(uint32_t offset) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.offset == offset; });
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
  }
};

struct Pass {
  bool ok = false;
  uint32_t kept = 0, dropped = 0;
};

Pass RunPass(const std::string& base, std::optional<int64_t> cutOff, bool first, Table& drop, uint32_t& extra, Table& next) {
  const std::string jhr = Slurp(base + ".JHR"), jdt = Slurp(base + ".JDT"), jdx = Slurp(base + ".JDX");
  std::string h = jhr.substr(0, 1024), t, i;  // .$$H, .$$T, .$$I
  Pass pass;
  bool any = false;
  uint32_t newBase = 0;
  for (size_t p = 0; p + 8 <= jdx.size(); p += 8) {
    const uint32_t crc = Get32(jdx, p), off = Get32(jdx, p + 4);
    if (off == kMissing) continue;
    if (off < 1024 || uint64_t{off} + 76 > jhr.size() || jhr.compare(off, 4, std::string("JAM\0", 4)) != 0) return {};
    std::string hdr = jhr.substr(off, 76);
    const uint32_t date = Get32(hdr, 44) ? Get32(hdr, 44) : Get32(hdr, 36);
    bool drops = (Get32(hdr, 52) & 0x80000000) || (cutOff && int64_t{date} < *cutOff);
    if (!drops && !first && extra > 0 && drop.Take(off)) {
      --extra;
      drops = true;
    }
    if (drops) {
      ++pass.dropped;
      continue;
    }
    const uint32_t number = Get32(hdr, 48);
    if (!any) newBase = number;
    any = true;
    const int64_t position = int64_t{number} - newBase, records = int64_t(i.size() / 8);
    if (position < records || (first && position - records > int64_t(jhr.size() / 76))) return {};
    const uint32_t sub = Get32(hdr, 8), textAt = Get32(hdr, 60), textLength = Get32(hdr, 64);
    if (uint64_t{off} + 76 + sub > jhr.size() || uint64_t{textAt} + textLength > jdt.size()) return {};
    i.resize(size_t(position) * 8, '\xFF');
    std::string record(8, '\0');
    Put32(record, 0, crc);
    Put32(record, 4, uint32_t(h.size()));
    i += record;
    next.Enter(date, uint32_t(h.size()));
    Put32(hdr, 60, uint32_t(t.size()));
    h += hdr + jhr.substr(off + 76, sub);
    t += jdt.substr(textAt, textLength);
    ++pass.kept;
  }
  Put32(h, 8, Get32(h, 8) + 1);
  Put32(h, 12, pass.kept);
  Put32(h, 20, any ? newBase : Get32(jhr, 20) + uint32_t(jdx.size() / 8));
  Spit(base + ".JHR", h);
  Spit(base + ".JDT", t);
  Spit(base + ".JDX", i);
  pass.ok = true;
  return pass;
}

bool Purge(const std::string& base, std::optional<int64_t> cutOff, uint32_t limit) {
  if (Slurp(base + ".JDX").empty()) return true;
  Table drop;
  uint32_t extra = 0;
  for (bool first = true;; first = false) {
    Table next;
    const Pass p = RunPass(base, cutOff, first, drop, extra, next);
    if (!p.ok) return false;
    if (!first && p.dropped == 0) return true;
    if (limit == 0 || p.kept <= limit) return true;
    extra = std::min(p.kept - limit, 128u);
    drop = next;
  }
}

}  // namespace literal

// A base of n messages with dates drawn from a few days (so that many are equal), some of them
// 0, after 2038 or in the future; deleted messages; gaps in the numbers; the index sometimes in
// another order than the headers; now and then a number out of order.
struct Generated {
  uint16_t age = 0, limit = 0;
};

Generated Generate(const std::string& base, uint32_t seed) {
  std::mt19937 rng(seed);
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  const uint32_t n = chance(20) ? rng() % 12 : rng() % 420;
  fixture::MsgDirOptions o;
  o.messages = n;
  o.seed = seed;
  o.longBodyEvery = 0;
  fixture::JamOptions jo;
  jo.firstNumber = 1 + rng() % 1000;
  jo.deletedEvery = chance(50) ? 2 + rng() % 9 : 0;
  jo.longSubfieldEvery = chance(30) ? 3 : 0;
  const std::vector<uint32_t> offsets = fixture::WriteJamBase(base, fixture::MakeMessages(o), jo);
  std::string jhr = Slurp(base + ".JHR"), jdx = Slurp(base + ".JDX");
  auto date = [&] {
    switch (rng() % 12) {
      case 0: return uint32_t{0};
      case 1: return uint32_t(0x80000000u + rng() % 4 * kDay);
      case 2: return uint32_t(kNow + rng() % 3 * kDay);
      default: return uint32_t(kNow - rng() % 40 * kDay);
    }
  };
  std::vector<uint32_t> order(n);
  for (uint32_t k = 0; k < n; ++k) order[k] = k;
  if (chance(30))
    for (uint32_t s = 0; s < n / 4; ++s) std::swap(order[rng() % n], order[rng() % n]);
  std::string index;
  uint32_t number = jo.firstNumber + (chance(20) ? rng() % 3 : 0);
  for (uint32_t k : order) {
    if (chance(10)) number += 1 + rng() % 3;
    if (n > 300 && chance(1)) number += 1100;
    const uint32_t at = offsets[k];
    Put32(jhr, at + 36, date());
    Put32(jhr, at + 44, date());
    Put32(jhr, at + 48, chance(1) ? number - 2 : number);
    index.resize(size_t(number - jo.firstNumber) * 8, '\xFF');
    index += jdx.substr(k * 8, 8);
    ++number;
  }
  Spit(base + ".JHR", jhr);
  Spit(base + ".JDX", index);
  const uint16_t ages[] = {0, 0, 0, 1, 10, 30, 65535};
  return {ages[rng() % 7], uint16_t(chance(25) ? 0 : rng() % (n + 5))};
}

class JamPurgeEquivalenceTest : public test::ScreenTest {
 protected:
  std::string Files(const std::string& base) {
    return Slurp(base + ".JHR") + "|" + Slurp(base + ".JDT") + "|" + Slurp(base + ".JDX");
  }
};

TEST_F(JamPurgeEquivalenceTest, OneRewriteGivesTheFilesOfThePasses) {
  const std::string passes = sys / "passes", once = sys / "once";
  int failed = 0, limited = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Generated g = Generate(passes, seed);
    for (const char* ext : {".JHR", ".JDT", ".JDX", ".JLR"}) std::filesystem::copy_file(
        passes + ext, once + ext, std::filesystem::copy_options::overwrite_existing);
    const std::string before = Files(once);
    PurgeSetNow(kNow);
    const bool ok = literal::Purge(passes, PurgeCutOff::ForAge(g.age).At(), g.limit);
    AreaRecord area;
    area.SetText(area::FidoName, "JAM.ECHO");
    area.SetText(area::FidoPath, once);
    area.SetWord(area::FidoAge, g.age);
    area.SetWord(area::FidoLimit, g.limit);
    Progress progress(" Purge ");
    JamPurge(area, progress);
    if (ok) ASSERT_TRUE(Files(once) == Files(passes)) << "age " << g.age << " limit " << g.limit;
    else ASSERT_TRUE(Files(once) == before) << "a failing purge must leave the base as it was";
    for (const char* ext : {".$$H", ".$$T", ".$$I", ".$$S"}) ASSERT_FALSE(std::filesystem::exists(once + ext));
    failed += !ok;
    limited += ok && fixture::ReadJamBase(passes).modCounter > 2;
  }
  // The generator reaches both: bases that fail their checks and bases cut over several passes.
  EXPECT_GT(failed, 0);
  EXPECT_GT(limited, 0);
}

}  // namespace
}  // namespace korv::util
