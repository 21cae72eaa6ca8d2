/*
 * Builds Squish bases byte by byte in a string and reads them back with checks of their own,
 * without going through the message base code. WriteSquishBase places frames after a 256-byte base
 * header, then links the stored and free frames into two chains in file order, fills the base
 * header, and writes one 12-byte index record for each stored message. ReadSquishBase parses the
 * base header and walks both chains with Walk, which decodes each frame with Decode. It then looks
 * for overlapping frames and reads the index. Every integer is little endian through the Put and
 * Get helpers.
 */
#include "bench/squish_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

namespace korv::fixture {

namespace {

// Sizes of the base header, the frame header and the message header. kFrameId is written at the
// start of every frame and checked by Walk.
constexpr uint32_t kHeader = 256, kFrame = 28, kMsgHeader = 238, kFrameId = 0xAFAE4453;

// The stores index into the string and never grow it, so the caller must already have sized the
// buffer to cover off plus the width.
void Put16(std::string& b, size_t off, uint16_t v) {
  b[off] = char(v & 0xFF);
  b[off + 1] = char(v >> 8);
}
void Put32(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = char(v >> (8 * i));
}
uint16_t Get16(const std::string& b, size_t off) { return uint16_t(uint8_t(b[off]) | uint8_t(b[off + 1]) << 8); }
uint32_t Get32(const std::string& b, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[off + i]);
  return v;
}
// Replaces as many bytes as it writes, so the string keeps its length. Example: width 36 and
// "Sysop" overwrite 5 bytes, and the other 31 keep their zeros from the fresh header.
void PutText(std::string& b, size_t off, size_t width, const std::string& s) { b.replace(off, std::min(s.size(), width), s.substr(0, width)); }
// A field filled to its width with no NUL comes back whole, because find returns npos and substr
// keeps everything.
std::string GetText(const std::string& b, size_t off, size_t width) {
  std::string s = b.substr(off, width);
  return s.substr(0, s.find('\0'));
}

// A missing file gives an empty string, which ReadSquishBase reports as "no header" for the data
// file and as no index records for the index.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASCII capitals are lowered before mixing, so names that differ only in case hash alike. The
// result is masked to 31 bits.
uint32_t Hash(const std::string& name) {
  uint32_t h = 0;
  for (char c : name) {
    h = (h << 4) + uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (uint32_t g = h & 0xF0000000u) h |= (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

// Lays out the 238-byte message header and leaves the reply links at 174 and 178 zero. The kludges
// follow joined, each with one trailing CR dropped, then a NUL, then the body and trailer lines,
// then a final NUL. Both date fields get the same time.
std::string MessageBytes(const FixtureMessage& m) {
  std::string h(kMsgHeader, '\0');
  Put32(h, 0, m.attributes);
  PutText(h, 4, 36, m.from);
  PutText(h, 40, 36, m.to);
  PutText(h, 76, 72, m.subject);
  const uint16_t o[4] = {m.origZone, m.origNet, m.origNode, m.origPoint}, d[4] = {m.destZone, m.destNet, m.destNode, m.destPoint};
  for (int i = 0; i < 4; ++i) Put16(h, 148 + 2 * i, o[i]), Put16(h, 156 + 2 * i, d[i]);
  Put32(h, 164, uint32_t(m.time));  // any stamp will do for the tools
  Put32(h, 168, uint32_t(m.time));
  PutText(h, 218, 20, m.date);
  std::string control;
  for (const std::string& k : m.kludges) control += k.substr(0, k.size() - (k.back() == '\r'));
  std::string text;
  for (const auto* list : {&m.body, &m.trailer})
    for (const std::string& l : *list) text += l;
  return h + control + '\0' + text + '\0';
}

std::string FrameHeader(uint32_t next, uint32_t prev, uint32_t frameLength, uint32_t msgLength, uint32_t ctrl, uint16_t type) {
  std::string f(kFrame, '\0');
  Put32(f, 0, kFrameId);
  Put32(f, 4, next);
  Put32(f, 8, prev);
  Put32(f, 12, frameLength);
  Put32(f, 16, msgLength);
  Put32(f, 20, ctrl);
  Put16(f, 24, type);
  return f;
}

// Always fills the link fields. The message fields are filled only for a type-0 frame whose
// message fits in the buffer and covers at least the message header; any other frame comes back
// with its links alone.
SquishFileFrame Decode(const std::string& b, uint32_t off) {
  SquishFileFrame f;
  f.offset = off;
  f.next = Get32(b, off + 4);
  f.prev = Get32(b, off + 8);
  f.frameLength = Get32(b, off + 12);
  f.msgLength = Get32(b, off + 16);
  f.ctrlLength = Get32(b, off + 20);
  f.type = Get16(b, off + 24);
  if (f.type != 0 || off + kFrame + f.msgLength > b.size() || f.msgLength < kMsgHeader) return f;
  const size_t h = off + kFrame;
  f.attributes = Get32(b, h);
  f.from = GetText(b, h + 4, 36);
  f.to = GetText(b, h + 40, 36);
  f.subject = GetText(b, h + 76, 72);
  for (int i = 0; i < 4; ++i) f.orig[i] = Get16(b, h + 148 + 2 * i), f.dest[i] = Get16(b, h + 156 + 2 * i);
  f.dateWritten = Get32(b, h + 164);
  f.dateArrived = Get32(b, h + 168);
  f.replyTo = Get32(b, h + 174);
  f.firstReply = Get32(b, h + 178);
  f.ftsDate = GetText(b, h + 218, 20);
  f.control = b.substr(h + kMsgHeader, f.ctrlLength);
  // Text length is msgLength minus header and control. Example: msgLength 300 and ctrl 41 leave
  // 300-238-41 = 21 bytes, the final NUL included.
  f.text = b.substr(h + kMsgHeader + f.ctrlLength, f.msgLength - kMsgHeader - f.ctrlLength);
  return f;
}

// Walks a chain both ways; the problem text names the first breach.
std::string Walk(const std::string& b, uint32_t first, uint32_t last, uint16_t type, uint32_t end,
                 std::vector<SquishFileFrame>& out) {
  // prev starts at 0, so the first frame's prev must be 0, and each later frame must point back to
  // the offset visited before it. An empty chain (first 0) passes only when last is 0 too.
  uint32_t prev = 0;
  for (uint32_t off = first; off != 0;) {
    // Checked before Decode reads the frame. Capping the count at the number of frames the buffer
    // could hold ends a chain that loops back on itself.
    if (off < kHeader || off + kFrame > end || out.size() > b.size() / kFrame) return "frame outside the file";
    SquishFileFrame f = Decode(b, off);
    if (Get32(b, off) != kFrameId) return "bad frame id";
    if (f.prev != prev) return "backward link broken";
    if (f.type != type) return "frame of the wrong type";
    // Every frame must end before end, and in the message chain the message must fit inside its
    // frame.
    if (off + kFrame + f.frameLength > end || (type == 0 && f.msgLength > f.frameLength)) return "frame too long";
    out.push_back(f);
    prev = off;
    off = f.next;
  }
  return prev == last ? "" : "last frame is not the chain's end";
}

}  // namespace

std::vector<uint32_t> WriteSquishBase(const std::string& base, const std::vector<FixtureMessage>& messages,
                                      const SquishOptions& o) {
  std::string data(kHeader, '\0');
  std::vector<std::pair<uint32_t, bool>> frames;  // offset, free
  std::vector<uint32_t> stored;
  std::string index;
  uint32_t uid = 1;
  for (size_t i = 0; i < messages.size(); ++i) {
    // With freeEvery 3, the messages at i = 2, 5, 8 … become free frames.
    const bool isFree = o.freeEvery != 0 && (i + 1) % o.freeEvery == 0;
    const std::string msg = MessageBytes(messages[i]);
    const uint32_t off = uint32_t(data.size());
    data += FrameHeader(0, 0, uint32_t(msg.size()) + o.slack, uint32_t(msg.size()), 0, isFree ? 1 : 0);
    data += msg + std::string(o.slack, '\0');
    // Counts the control bytes through the first NUL after the message header. Example: 40 kludge
    // bytes put that NUL at 278, so ctrl is 41.
    uint32_t ctrl = uint32_t(msg.find('\0', kMsgHeader) - kMsgHeader + 1);
    Put32(data, off + 20, ctrl);
    frames.push_back({off, isFree});
    // Free frames take file space but get no UID and no index record, so UIDs stay consecutive
    // over the stored messages.
    if (isFree) continue;
    stored.push_back(off);
    std::string rec(12, '\0');
    Put32(rec, 0, off);
    Put32(rec, 4, uid++);
    Put32(rec, 8, Hash(messages[i].to));
    index += rec;
  }
  // Link both chains in file order.
  uint32_t ends[2][2] = {{0, 0}, {0, 0}};  // [free][first, last]
  // ends[isFree] picks the chain. Each frame points back to the chain's current last frame, and
  // that frame's next is set to it; an empty chain records it as first. The last frame's next
  // keeps the 0 from FrameHeader.
  for (auto [off, isFree] : frames) {
    uint32_t* e = ends[isFree];
    Put32(data, off + 8, e[1]);
    if (e[1] != 0) Put32(data, e[1] + 4, off);
    else e[0] = off;
    e[1] = off;
  }
  Put16(data, 0, kHeader);
  // Both counts at 4 and 8 take the number of stored messages. uid is now one past the last UMSGID
  // given.
  Put32(data, 4, uint32_t(stored.size()));
  Put32(data, 8, uint32_t(stored.size()));
  Put32(data, 20, uid);
  PutText(data, 24, 79, base);
  Put32(data, 104, ends[0][0]);
  Put32(data, 108, ends[0][1]);
  Put32(data, 112, ends[1][0]);
  Put32(data, 116, ends[1][1]);
  // The end of the file is known only here, after every frame has been appended.
  Put32(data, 120, uint32_t(data.size()));
  Put32(data, 124, o.maxMsgs);
  Put16(data, 130, kFrame);
  std::ofstream(base + ".SQD", std::ios::binary) << data;
  std::ofstream(base + ".SQI", std::ios::binary) << index;
  return stored;
}

SquishFile ReadSquishBase(const std::string& base) {
  const std::string b = Slurp(base + ".SQD");
  SquishFile s;
  if (b.size() < kHeader) {
    s.problem = "no header";
    return s;
  }
  s.numMsgs = Get32(b, 4);
  s.highMsg = Get32(b, 8);
  s.nextUid = Get32(b, 20);
  s.first = Get32(b, 104);
  s.last = Get32(b, 108);
  s.firstFree = Get32(b, 112);
  s.lastFree = Get32(b, 116);
  s.end = Get32(b, 120);
  // Clamped to the real size, so a header claiming a larger end cannot make Walk read past the
  // buffer.
  const uint32_t end = std::min<uint32_t>(s.end, uint32_t(b.size()));
  s.problem = Walk(b, s.first, s.last, 0, end, s.messages);
  // The free chain is walked only when the message chain raised no problem, so problem names the
  // first breach found.
  if (s.problem.empty()) s.problem = Walk(b, s.firstFree, s.lastFree, 1, end, s.free);
  if (s.problem.empty() && s.messages.size() != s.numMsgs) s.problem = "message count differs from the chain";
  // Spans are taken from whatever frames the walks collected. After sorting by offset, a frame
  // that starts before the previous one ends is an overlap.
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (const auto* chain : {&s.messages, &s.free})
    for (const SquishFileFrame& f : *chain) spans.push_back({f.offset, f.offset + kFrame + f.frameLength});
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size() && s.problem.empty(); ++i)
    if (spans[i].first < spans[i - 1].second) s.problem = "frames overlap";
  const std::string idx = Slurp(base + ".SQI");
  // Reads whole 12-byte records only; a shorter tail is ignored.
  for (size_t off = 0; off + 12 <= idx.size(); off += 12) {
    s.indexOffsets.push_back(Get32(idx, off));
    s.indexUids.push_back(Get32(idx, off + 4));
    s.indexHashes.push_back(Get32(idx, off + 8));
  }
  return s;
}

}  // namespace korv::fixture
