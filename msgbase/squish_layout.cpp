/*
 * Decodes and encodes fixed-layout Squish fields. The index record is three dwords, the to-name
 * hash is kept in the index, and dates are turned into DOS-packed stamps. FTS date texts are read
 * at fixed character positions.
 */
#include "msgbase/squish_layout.h"

#include <array>

#include "core/text.h"

namespace korv {

SquishIndexRecord GetIndexRecord(std::span<const uint8_t> bytes) {
  return {GetDword(bytes, sqidx::FrameOffset), GetDword(bytes, sqidx::Umsgid), GetDword(bytes, sqidx::Hash)};
}

void PutIndexRecord(std::span<uint8_t> bytes, const SquishIndexRecord& r) {
  PutDword(bytes, sqidx::FrameOffset, r.frameOffset);
  PutDword(bytes, sqidx::Umsgid, r.umsgid);
  PutDword(bytes, sqidx::Hash, r.hash);
}

uint32_t SquishHash(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) {
    // Each character shifts the hash four bits left and adds the lowered byte. When any of the top
    // four bits are set, they are ORed back in, also shifted down to bits 4 to 7. The top bit is
    // cleared at the end.
    h = (h << 4) + static_cast<uint8_t>(LowerChar(c));
    if (uint32_t g = h & 0xF0000000u) h |= (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

namespace {

// Characters first..first+count-1 (1-based) as a number; anything else gives 0.
int Number(std::string_view text, size_t first, size_t count) {
  if (text.size() < first) return 0;
  // substr may give fewer than count characters at the end of the text. An empty or short run of
  // digits is still read, so an empty one gives 0.
  std::string_view digits = text.substr(first - 1, count);
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

int Month(std::string_view text) {
  static constexpr std::array<std::string_view, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The month name is characters 4 to 6 (1-based). A text of 4 or 5 characters gives a short name,
  // which matches no month.
  std::string_view name = text.size() >= 4 ? text.substr(3, 3) : std::string_view();
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i) + 1;
  return 12;
}

}  // namespace

LocalTime FtsDateFields(std::string_view text) {
  LocalTime t;
  t.day = Number(text, 1, 2);
  t.month = Month(text);
  int year = Number(text, 8, 2);
  // A year of 79 becomes 2079, and 80 becomes 1980.
  t.year = year < 80 ? 2000 + year : 1900 + year;
  // In "dd Mon yy  hh:mm:ss" the hours start at character 12 after two spaces, with minutes at 15
  // and seconds at 18.
  t.hour = Number(text, 12, 2);
  t.minute = Number(text, 15, 2);
  t.second = Number(text, 18, 2);
  return t;
}

uint32_t SquishStamp(const LocalTime& t) {
  DosDateTime dt = DosPack(t);
  return uint32_t{dt.time} << 16 | dt.date;
}

LocalTime SquishStampTime(uint32_t stamp) {
  // The inverse of SquishStamp: the low word is the date and the high word the time.
  return DosUnpack(DosDateTime{static_cast<uint16_t>(stamp & 0xFFFF), static_cast<uint16_t>(stamp >> 16)});
}

}  // namespace korv
