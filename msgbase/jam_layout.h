// The JAM file layouts: the 1024-byte base header and the 76-byte message headers of the .JHR
// file with their subfields, the 8-byte records of the .JDX file and the 16-byte records of the
// .JLR file; the CRCs, dates and attribute bits stored in them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/byterecord.h"
#include "platform/clock.h"

namespace korv {

// The files of a JAM base: its base name followed by one of these.
namespace jamext {
inline constexpr char kHeaders[] = ".JHR";
inline constexpr char kTexts[] = ".JDT";
inline constexpr char kIndex[] = ".JDX";
inline constexpr char kLastRead[] = ".JLR";
}  // namespace jamext

inline constexpr uint32_t kJamSignature = 0x004D414A;  // "JAM" and a NUL
inline constexpr uint32_t kJamNone = 0xFFFFFFFF;       // empty CRC, missing index record

namespace jambase {
inline constexpr uint32_t Signature = 0;
inline constexpr uint32_t DateCreated = 4;
inline constexpr uint32_t ModCounter = 8;
inline constexpr uint32_t ActiveMsgs = 12;
inline constexpr uint32_t PasswordCrc = 16;
inline constexpr uint32_t BaseMsgNum = 20;
inline constexpr uint32_t Reserved = 24;  // 1000 bytes
inline constexpr uint32_t kSize = 1024;
static_assert(Reserved + 1000 == kSize);
}  // namespace jambase

namespace jamhdr {
inline constexpr uint32_t Signature = 0;
inline constexpr uint32_t Revision = 4;  // word
inline constexpr uint32_t Reserved = 6;  // word
inline constexpr uint32_t SubfieldLength = 8;
inline constexpr uint32_t TimesRead = 12;
inline constexpr uint32_t MsgIdCrc = 16;
inline constexpr uint32_t ReplyCrc = 20;
inline constexpr uint32_t ReplyTo = 24;
inline constexpr uint32_t FirstReply = 28;
inline constexpr uint32_t NextReply = 32;
inline constexpr uint32_t DateWritten = 36;
inline constexpr uint32_t DateReceived = 40;
inline constexpr uint32_t DateProcessed = 44;
inline constexpr uint32_t MsgNum = 48;
inline constexpr uint32_t Attribute = 52;
inline constexpr uint32_t Attribute2 = 56;
inline constexpr uint32_t TextOffset = 60;
inline constexpr uint32_t TextLength = 64;
inline constexpr uint32_t PasswordCrc = 68;
inline constexpr uint32_t Cost = 72;
inline constexpr uint32_t kSize = 76;
static_assert(Cost + 4 == kSize);
inline constexpr uint32_t kDeleted = 0x80000000;
}  // namespace jamhdr

namespace jamsub {
inline constexpr uint32_t Id = 0;        // word
inline constexpr uint32_t Id2 = 2;       // word, 0
inline constexpr uint32_t DataLength = 4;
inline constexpr uint32_t kSize = 8;     // the data follows
}  // namespace jamsub

enum JamSubfieldId : uint16_t {
  kJamOrigAddr = 0, kJamDestAddr = 1, kJamSender = 2, kJamReceiver = 3, kJamMsgId = 4, kJamReplyId = 5,
  kJamSubject = 6, kJamPid = 7, kJamAttachedFile = 9, kJamKludge = 2000, kJamSeenBy = 2001, kJamPath = 2002,
  kJamFlags = 2003,
};

namespace jamidx {
inline constexpr uint32_t ReceiverCrc = 0;
inline constexpr uint32_t HeaderOffset = 4;
inline constexpr uint32_t kSize = 8;
}  // namespace jamidx

namespace jamlr {
inline constexpr uint32_t UserCrc = 0;
inline constexpr uint32_t UserId = 4;
inline constexpr uint32_t LastRead = 8;
inline constexpr uint32_t HighRead = 12;
inline constexpr uint32_t kSize = 16;
}  // namespace jamlr

using JamBaseHeader = ByteRecord<jambase::kSize>;
using JamMsgHeader = ByteRecord<jamhdr::kSize>;

struct JamIndexRecord {
  uint32_t receiverCrc = kJamNone;
  uint32_t headerOffset = kJamNone;
  bool Missing() const { return headerOffset == kJamNone; }
  friend bool operator==(const JamIndexRecord&, const JamIndexRecord&) = default;
};
JamIndexRecord GetJamIndexRecord(std::span<const uint8_t> bytes);
void PutJamIndexRecord(std::span<uint8_t> bytes, const JamIndexRecord& r);

struct JamSubfield {
  uint16_t id = 0;
  uint16_t id2 = 0;
  std::string data;
};
// The bytes of subfields: id, second id, length, data.
std::string JamSubfieldBytes(const std::vector<JamSubfield>& subfields);

// The CRC of a name or MSGID: lower-cased (A-Z only), trailing blanks removed, CRC-32 started at
// FFFFFFFFh and not inverted. An empty text gives FFFFFFFFh.
uint32_t JamCrc(std::string_view text);

// A local date and time counted as if it were UTC, in seconds since 1970 (64-bit arithmetic;
// stored as an unsigned 32-bit value, valid until 2106).
int64_t JamSeconds(const LocalTime& t);
uint32_t JamNow();

// The JAM attribute bits of a *.MSG attribute word, with the echomail or netmail bit.
uint32_t JamAttributes(uint16_t msgAttributes, bool echomail);

}  // namespace korv
