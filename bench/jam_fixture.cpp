/*
 * Writes a four-file JAM base from generated fixture messages, and reads one back into plain
 * structures while checking its structure. Encode turns a message's addresses, names, subject,
 * kludges and trailer lines into subfields and text. WriteJamBase places each header and its
 * subfields after a 1024-byte base header in .JHR, puts the text in .JDT and writes one 8-byte
 * record per message in .JDX. ReadJamBase parses those three files back, keeps only the first
 * structural fault in problem, and stops walking headers there. JamFixtureCrc serves both sides,
 * and every integer is little-endian through the Put and Get helpers.
 */
#include "bench/jam_fixture.h"

#include <array>
#include <fstream>
#include <iterator>

namespace korv::fixture {

namespace {

// kBase is the size of the base header, which is also where the first message header starts.
// kHeader is the fixed length of a message header before its subfields. kMissing marks an absent
// CRC or offset.
constexpr uint32_t kBase = 1024, kHeader = 76, kMissing = 0xFFFFFFFF;

// Writes over bytes that must already exist: 0x1234 at off gives 0x34 at off, then 0x12.
void Put16(std::string& b, size_t off, uint16_t v) {
  b[off] = char(v & 0xFF);
  b[off + 1] = char(v >> 8);
}
void Put32(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = char(v >> (8 * i));
}
// Reads from the highest byte down, shifting each time, so it returns exactly what Put32 wrote.
uint32_t Get32(const std::string& b, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[off + i]);
  return v;
}
uint16_t Get16(const std::string& b, size_t off) { return uint16_t(uint8_t(b[off]) | uint8_t(b[off + 1]) << 8); }

// A missing or unreadable file yields an empty string, which the size checks in ReadJamBase then
// catch.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds an 8-byte header (id in bytes 0–1, bytes 2–3 left zero, data length in bytes 4–7)
// followed by the data.
std::string Subfield(uint16_t id, const std::string& data) {
  std::string s(8, '\0');
  Put16(s, 0, id);
  Put32(s, 4, uint32_t(data.size()));
  return s + data;
}

// Drops one trailing CR; the emptiness test keeps back() from being called on an empty line.
std::string Chomp(const std::string& line) { return line.substr(0, line.size() - (!line.empty() && line.back() == '\r')); }
bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The CRCs stay kMissing when the message has no MSGID or REPLY kludge.
struct Encoded {
  std::string subfields, text;
  uint32_t msgIdCrc = kMissing, replyCrc = kMissing;
};

std::string Addr(uint16_t z, uint16_t n, uint16_t f, uint16_t p) {
  return std::to_string(z) + ":" + std::to_string(n) + "/" + std::to_string(f) + (p ? "." + std::to_string(p) : "");
}

Encoded Encode(const FixtureMessage& m, bool longSubfields) {
  Encoded e;
  e.subfields = Subfield(0, Addr(m.origZone, m.origNet, m.origNode, m.origPoint)) +
                Subfield(1, Addr(m.destZone, m.destNet, m.destNode, m.destPoint)) + Subfield(2, m.from) +
                Subfield(3, m.to) + Subfield(6, m.subject);
  for (const std::string& k : m.kludges) {
    std::string v = Chomp(k);
    // "\001MSGID: " and "\001REPLY: " are 8 bytes long and "\001PID: " is 6, so substr keeps only
    // the value. Any other kludge loses just its leading \001 and goes under id 2000. If a kludge
    // repeats, the later one sets the CRC.
    if (Starts(v, "\001MSGID: ")) {
      e.subfields += Subfield(4, v.substr(8));
      e.msgIdCrc = JamFixtureCrc(v.substr(8));
    } else if (Starts(v, "\001REPLY: ")) {
      e.subfields += Subfield(5, v.substr(8));
      e.replyCrc = JamFixtureCrc(v.substr(8));
    } else if (Starts(v, "\001PID: ")) {
      e.subfields += Subfield(7, v.substr(6));
    } else {
      e.subfields += Subfield(2000, v.substr(1));
    }
  }
  // Adds a 608-byte subfield under id 2000 and a 410-byte one under id 2001.
  if (longSubfields) {
    e.subfields += Subfield(2000, "X-LONG: " + std::string(600, 'k'));
    e.subfields += Subfield(2001, "280/1" + std::string(400, ' ') + "281/2");
  }
  for (const std::string& l : m.body) e.text += l;
  // A SEEN-BY line (9-byte prefix) goes to id 2001 and a PATH line (7-byte prefix) to id 2002,
  // both chomped. Any other trailer line is appended to the text after the body, unchanged.
  for (const std::string& l : m.trailer) {
    if (Starts(l, "SEEN-BY: ")) e.subfields += Subfield(2001, Chomp(l).substr(9));
    else if (Starts(l, "\001PATH: ")) e.subfields += Subfield(2002, Chomp(l).substr(7));
    else e.text += l;
  }
  return e;
}

}  // namespace

// Table-driven CRC-32 with the reflected polynomial 0xEDB88320. It starts from 0xFFFFFFFF and
// skips the final inversion.
uint32_t JamFixtureCrc(const std::string& text) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Trailing spaces are stripped and only A–Z are lowered, so "Sysop  " and "SYSOP" give the same
  // CRC.
  std::string s = text.substr(0, text.find_last_not_of(' ') + 1);
  uint32_t crc = 0xFFFFFFFF;
  for (char c : s) crc = table[(crc ^ uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c)) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::vector<uint32_t> WriteJamBase(const std::string& base, const std::vector<FixtureMessage>& messages,
                                   const JamOptions& o) {
  // The base header starts as kBase zero bytes. Active count goes at 12, password CRC at 16 and
  // base number at 20, the same offsets ReadJamBase reads.
  std::string jhr(kBase, '\0'), jdt, jdx;
  jhr.replace(0, 4, std::string("JAM\0", 4));
  Put32(jhr, 4, 1700000000);
  Put32(jhr, 16, kMissing);
  Put32(jhr, 20, o.firstNumber);
  std::vector<uint32_t> offsets;
  uint32_t active = 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    const FixtureMessage& m = messages[i];
    // With deletedEvery 10, messages 10, 20, … (i = 9, 19, …) are deleted; 0 turns this off.
    // longSubfieldEvery counts the same way.
    const bool deleted = o.deletedEvery != 0 && (i + 1) % o.deletedEvery == 0;
    Encoded e = Encode(m, o.longSubfieldEvery != 0 && (i + 1) % o.longSubfieldEvery == 0);
    std::string h(kHeader, '\0');
    h.replace(0, 4, std::string("JAM\0", 4));
    Put16(h, 4, 1);
    Put32(h, 8, uint32_t(e.subfields.size()));
    Put32(h, 12, m.timesRead);
    Put32(h, 16, e.msgIdCrc);
    Put32(h, 20, e.replyCrc);
    Put32(h, 36, uint32_t(m.time));
    Put32(h, 44, uint32_t(m.time));
    Put32(h, 48, o.firstNumber + uint32_t(i));
    // Sets 4 when bit 0 of m.attributes is set, the top bit for deleted messages, and 0x01000000
    // on every message.
    Put32(h, 52, (m.attributes & 1 ? 4u : 0u) | (deleted ? 0x80000000u : 0u) | 0x01000000u);
    // The text offset is .JDT's size before the append, so each message's text directly follows
    // the previous one.
    Put32(h, 60, uint32_t(jdt.size()));
    Put32(h, 64, uint32_t(e.text.size()));
    Put32(h, 68, kMissing);
    // The header's offset is taken before the append; both the returned vector and the index
    // record use it.
    const uint32_t at = uint32_t(jhr.size());
    offsets.push_back(at);
    jhr += h + e.subfields;
    jdt += e.text;
    std::string rec(8, '\0');
    // Deleted messages still get an index record of their to-name CRC and header offset.
    Put32(rec, 0, JamFixtureCrc(m.to));
    Put32(rec, 4, at);
    jdx += rec;
    active += !deleted;
  }
  // The active count is written only after the loop, once every non-deleted message has been
  // counted.
  Put32(jhr, 12, active);
  std::ofstream(base + ".JHR", std::ios::binary) << jhr;
  std::ofstream(base + ".JDT", std::ios::binary) << jdt;
  std::ofstream(base + ".JDX", std::ios::binary) << jdx;
  // Creates .JLR, or truncates it, as an empty file.
  std::ofstream(base + ".JLR", std::ios::binary);
  return offsets;
}

// Returns the first subfield with that id, or an empty string, so an absent subfield and an empty
// one look alike.
std::string JamFileMessage::Subfield(uint16_t id) const {
  for (const auto& [i, data] : subfields)
    if (i == id) return data;
  return {};
}

JamFile ReadJamBase(const std::string& base) {
  const std::string jhr = Slurp(base + ".JHR"), jdt = Slurp(base + ".JDT"), jdx = Slurp(base + ".JDX");
  JamFile f;
  // If the base header is short or lacks its signature, only problem is set and no messages are
  // read.
  if (jhr.size() < kBase || jhr.compare(0, 4, std::string("JAM\0", 4)) != 0) {
    f.problem = "no base header";
    return f;
  }
  f.modCounter = Get32(jhr, 8);
  f.active = Get32(jhr, 12);
  f.passwordCrc = Get32(jhr, 16);
  f.baseNumber = Get32(jhr, 20);
  // The walk ends at end of file or at the first problem. A message whose text falls outside .JDT
  // is still pushed, with empty text, before the walk stops.
  for (size_t at = kBase; at < jhr.size() && f.problem.empty();) {
    if (at + kHeader > jhr.size() || jhr.compare(at, 4, std::string("JAM\0", 4)) != 0) {
      f.problem = "header without signature at " + std::to_string(at);
      break;
    }
    JamFileMessage m;
    m.offset = uint32_t(at);
    const uint32_t sub = Get32(jhr, at + 8);
    m.msgIdCrc = Get32(jhr, at + 16);
    m.replyCrc = Get32(jhr, at + 20);
    m.replyTo = Get32(jhr, at + 24);
    m.firstReply = Get32(jhr, at + 28);
    m.nextReply = Get32(jhr, at + 32);
    m.dateWritten = Get32(jhr, at + 36);
    m.dateProcessed = Get32(jhr, at + 44);
    m.number = Get32(jhr, at + 48);
    m.attribute = Get32(jhr, at + 52);
    m.textOffset = Get32(jhr, at + 60);
    m.textLength = Get32(jhr, at + 64);
    m.passwordCrc = Get32(jhr, at + 68);
    m.cost = Get32(jhr, at + 72);
    // The next header is expected right after this one's subfields, whose total length comes from
    // offset 8.
    size_t s = at + kHeader, end = s + sub;
    if (end > jhr.size()) f.problem = "subfields past the file";
    while (f.problem.empty() && s < end) {
      // Each subfield's 8-byte header and its data length must both fit before end.
      if (s + 8 > end || s + 8 + Get32(jhr, s + 4) > end) {
        f.problem = "subfield past its header";
        break;
      }
      m.subfields.push_back({Get16(jhr, s), jhr.substr(s + 8, Get32(jhr, s + 4))});
      s += 8 + Get32(jhr, s + 4);
    }
    // The 64-bit sum keeps offset plus length from wrapping at 32 bits.
    if (uint64_t{m.textOffset} + m.textLength > jdt.size()) f.problem = "text past the text file";
    else m.text = jdt.substr(m.textOffset, m.textLength);
    f.messages.push_back(m);
    at = end;
  }
  // Reads 8-byte records of to-name CRC and header offset; leftover bytes shorter than a record
  // are reported after the loop.
  for (size_t at = 0; at + 8 <= jdx.size(); at += 8) {
    f.index.push_back({Get32(jdx, at), Get32(jdx, at + 4)});
    // An offset of kMissing is accepted; any other offset must point at a header signature.
    const uint32_t off = f.index.back().second;
    if (off != kMissing && (off + kHeader > jhr.size() || jhr.compare(off, 4, std::string("JAM\0", 4)) != 0) &&
        f.problem.empty())
      f.problem = "index record names no header";
  }
  if (jdx.size() % 8 != 0 && f.problem.empty()) f.problem = "partial index record";
  return f;
}

}  // namespace korv::fixture
