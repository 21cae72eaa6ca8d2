/*
 * Encodes and decodes the fixed JAM pieces: index records, subfield bytes, the CRC of names, dates
 * as seconds and the attribute word.
 */
#include "msgbase/jam_layout.h"

#include "core/crc32.h"
#include "core/text.h"

namespace korv {

JamIndexRecord GetJamIndexRecord(std::span<const uint8_t> bytes) {
  return {GetDword(bytes, jamidx::ReceiverCrc), GetDword(bytes, jamidx::HeaderOffset)};
}

void PutJamIndexRecord(std::span<uint8_t> bytes, const JamIndexRecord& r) {
  PutDword(bytes, jamidx::ReceiverCrc, r.receiverCrc);
  PutDword(bytes, jamidx::HeaderOffset, r.headerOffset);
}

std::string JamSubfieldBytes(const std::vector<JamSubfield>& subfields) {
  std::string out;
  for (const JamSubfield& s : subfields) {
    uint8_t head[jamsub::kSize];
    PutWord(head, jamsub::Id, s.id);
    PutWord(head, jamsub::Id2, s.id2);
    PutDword(head, jamsub::DataLength, static_cast<uint32_t>(s.data.size()));
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out += s.data;
  }
  return out;
}

uint32_t JamCrc(std::string_view text) {
  // For example "Sysop  " and "SYSOP" give the same CRC, because both become "sysop" first.
  const std::string lower = LowerText(TrimRight(text));
  return Crc32Update(kJamNone, lower.data(), lower.size());
}

int64_t JamSeconds(const LocalTime& t) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  int64_t days = 0;
  for (int y = 1970; y < t.year; ++y) days += leap(y) ? 366 : 365;
  // The bound m <= 12 keeps the kDays index in range for any month value. February gains a day in
  // leap years.
  for (int m = 1; m < t.month && m <= 12; ++m) days += kDays[m - 1] + (m == 2 && leap(t.year));
  days += t.day - 1;
  // Example: 1970-03-01 00:00:00 gives 31 + 28 = 59 days, so 5097600 seconds.
  return days * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
}

uint32_t JamNow() { return static_cast<uint32_t>(JamSeconds(LocalNow())); }

uint32_t JamAttributes(uint16_t a, bool echomail) {
  static constexpr struct {
    uint16_t msg;
    uint32_t jam;
  } kMap[] = {{0x0001, 0x00000004}, {0x0004, 0x00000008}, {0x0008, 0x00000010}, {0x0010, 0x00002000},
              {0x0080, 0x00000020}, {0x0100, 0x00000001}, {0x0800, 0x00001000}, {0x1000, 0x00010000},
              {0x0040, 0x00040000}};
  // Starts from the echomail or netmail bit, then ORs in the JAM bit of each table entry whose bit
  // is set in a. For example 0x0101 as echomail gives 0x01000005.
  uint32_t out = echomail ? 0x01000000 : 0x02000000;
  for (const auto& m : kMap)
    if (a & m.msg) out |= m.jam;
  return out;
}

}  // namespace korv
