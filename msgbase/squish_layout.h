// The Squish file layouts: the 256-byte base header and the frames of the .SQD file, the
// 238-byte message header, and the 12-byte records of the .SQI file.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "msgbase/byterecord.h"
#include "platform/clock.h"

namespace korv {

// The files of a Squish base: its base name followed by one of these. The backups are the whole
// old base while a purge swaps it; .SQB and .SQM belong to other programs and go with a change
// of the base type.
namespace sqext {
inline constexpr char kData[] = ".SQD";
inline constexpr char kIndex[] = ".SQI";
inline constexpr char kLastRead[] = ".SQL";
inline constexpr char kBackupData[] = ".XXD";
inline constexpr char kBackupIndex[] = ".XXI";
inline constexpr char kOtherB[] = ".SQB";
inline constexpr char kOtherM[] = ".SQM";
}  // namespace sqext

namespace sqbase {
inline constexpr uint32_t HeaderLength = 0;  // word: 256
inline constexpr uint32_t Reserved = 2;      // word
inline constexpr uint32_t NumMsgs = 4;
inline constexpr uint32_t HighMsg = 8;
inline constexpr uint32_t SkipMsgs = 12;
inline constexpr uint32_t HighWater = 16;
inline constexpr uint32_t NextUid = 20;
inline constexpr ZTextField BaseName{24, 80};
inline constexpr uint32_t FirstFrame = 104;
inline constexpr uint32_t LastFrame = 108;
inline constexpr uint32_t FirstFree = 112;
inline constexpr uint32_t LastFree = 116;
inline constexpr uint32_t EndFrame = 120;
inline constexpr uint32_t MaxMsgs = 124;
inline constexpr uint32_t KeepDays = 128;           // word
inline constexpr uint32_t FrameHeaderLength = 130;  // word: 28
inline constexpr uint32_t Reserved2 = 132;          // 124 bytes
inline constexpr uint32_t kSize = 256;
static_assert(BaseName.offset + BaseName.width == FirstFrame);
static_assert(Reserved2 + 124 == kSize);
}  // namespace sqbase

namespace sqframe {
inline constexpr uint32_t Id = 0;
inline constexpr uint32_t Next = 4;
inline constexpr uint32_t Prev = 8;
inline constexpr uint32_t FrameLength = 12;  // bytes after the frame header owned by the frame
inline constexpr uint32_t MsgLength = 16;    // message header + control information + text
inline constexpr uint32_t CtrlLength = 20;
inline constexpr uint32_t Type = 24;      // word
inline constexpr uint32_t Reserved = 26;  // word
inline constexpr uint32_t kSize = 28;
static_assert(Reserved + 2 == kSize);
inline constexpr uint32_t kFrameId = 0xAFAE4453;
inline constexpr uint16_t kMessage = 0;
inline constexpr uint16_t kFree = 1;
}  // namespace sqframe

namespace sqmsg {
inline constexpr uint32_t Attributes = 0;
inline constexpr ZTextField FromName{4, 36};
inline constexpr ZTextField ToName{40, 36};
inline constexpr ZTextField Subject{76, 72};
inline constexpr uint32_t Origin = 148;       // zone, net, node, point (words)
inline constexpr uint32_t Destination = 156;  // zone, net, node, point
inline constexpr uint32_t DateWritten = 164;  // stamp
inline constexpr uint32_t DateArrived = 168;  // stamp
inline constexpr uint32_t UtcOffset = 172;    // word
inline constexpr uint32_t ReplyTo = 174;      // UMSGID
inline constexpr uint32_t Replies = 178;      // nine UMSGIDs
inline constexpr int kReplySlots = 9;
inline constexpr uint32_t Reserved = 214;
inline constexpr ZTextField FtsDate{218, 20};
inline constexpr uint32_t kSize = 238;
static_assert(Subject.offset + Subject.width == Origin);
static_assert(Replies + 4 * kReplySlots == Reserved);
static_assert(FtsDate.offset + FtsDate.width == kSize);
}  // namespace sqmsg

namespace sqidx {
inline constexpr uint32_t FrameOffset = 0;
inline constexpr uint32_t Umsgid = 4;
inline constexpr uint32_t Hash = 8;
inline constexpr uint32_t kSize = 12;
}  // namespace sqidx

using SquishBaseHeader = ByteRecord<sqbase::kSize>;
using SquishFrameHeader = ByteRecord<sqframe::kSize>;
using SquishMsgHeader = ByteRecord<sqmsg::kSize>;

struct SquishIndexRecord {
  uint32_t frameOffset = 0;
  uint32_t umsgid = 0;
  uint32_t hash = 0;
  friend bool operator==(const SquishIndexRecord&, const SquishIndexRecord&) = default;
};
SquishIndexRecord GetIndexRecord(std::span<const uint8_t> bytes);
void PutIndexRecord(std::span<uint8_t> bytes, const SquishIndexRecord& r);

// The hash of a to name kept in the index; only A-Z are lowered.
uint32_t SquishHash(std::string_view name);

// The date and time of an FTS-0001 date text ("dd Mon yy  hh:mm:ss"), read by character
// positions: an unknown month is December, a two-digit year below 80 is 20xx. Parts that are no
// number count as 0.
LocalTime FtsDateFields(std::string_view text);
// A stamp: the DOS date in the low word, the DOS time in the high word.
uint32_t SquishStamp(const LocalTime& t);
LocalTime SquishStampTime(uint32_t stamp);

}  // namespace korv
