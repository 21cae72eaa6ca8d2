// The 190-byte header of a *.MSG file (FTS-0001), and its fields in the current message.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korv {

// A NUL-terminated text field.
struct ZTextField {
  uint32_t offset;
  uint32_t width;
};

namespace msghdr {
inline constexpr ZTextField FromName{0, 36};
inline constexpr ZTextField ToName{36, 36};
inline constexpr ZTextField Subject{72, 72};
inline constexpr ZTextField Date{144, 20};
inline constexpr uint32_t TimesRead = 164;
inline constexpr uint32_t DestNode = 166;
inline constexpr uint32_t OrigNode = 168;
inline constexpr uint32_t Cost = 170;
inline constexpr uint32_t OrigNet = 172;
inline constexpr uint32_t DestNet = 174;
// The common extension of FTS-0001: zones and points.
inline constexpr uint32_t DestZone = 176;
inline constexpr uint32_t OrigZone = 178;
inline constexpr uint32_t DestPoint = 180;
inline constexpr uint32_t OrigPoint = 182;
inline constexpr uint32_t ReplyTo = 184;
inline constexpr uint32_t Attributes = 186;
inline constexpr uint32_t NextReply = 188;
inline constexpr uint32_t kSize = 190;
static_assert(Date.offset + Date.width == TimesRead);
static_assert(NextReply + 2 == kSize);
}  // namespace msghdr

// Attribute bits.
enum MsgAttribute : uint16_t {
  kAttrPrivate = 0x0001, kAttrCrash = 0x0002, kAttrReceived = 0x0004, kAttrSent = 0x0008,
  kAttrFileAttached = 0x0010, kAttrInTransit = 0x0020, kAttrOrphan = 0x0040,
  kAttrKillSent = 0x0080, kAttrLocal = 0x0100, kAttrHold = 0x0200, kAttrFileRequest = 0x0800,
  kAttrReceiptRequest = 0x1000, kAttrIsReceipt = 0x2000, kAttrAuditRequest = 0x4000,
  kAttrUpdateRequest = 0x8000,
};

// The header bytes as read; bytes no change touches are written back as they were.
class MsgHeader {
 public:
  std::array<uint8_t, msghdr::kSize> bytes{};

  // The text up to its NUL (the whole field when it has none).
  std::string Text(ZTextField f) const;
  // Stores a text cut so that its NUL fits; the rest of the field is zeroed.
  void SetText(ZTextField f, std::string_view s);
  uint16_t Word(uint32_t off) const;
  void SetWord(uint32_t off, uint16_t v);
};

// Fills the current message from a header: names, subject, the normalised date, cost,
// attributes, and the net and node of both addresses (zones and points come from kludges).
void MsgHeaderToMessage(const MsgHeader& h);
// Writes the fields of the current message into a header read before; a text field whose
// value did not change keeps its bytes, and so do the fields the message does not hold.
void MsgHeaderFromMessage(MsgHeader& h);
// A header for a new message: the fields of the current message, with its zones and points
// also in the extension.
MsgHeader MsgNewHeader();

}  // namespace korv
