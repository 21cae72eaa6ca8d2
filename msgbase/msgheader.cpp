/*
 * Reads and writes the text and word fields of a *.MSG header and moves them to and from the
 * current message. Text fields end in a NUL within their fixed widths. MsgHeaderFromMessage
 * updates an existing header in place, while MsgNewHeader builds a header from scratch and also
 * sets zones and points.
 */
#include "msgbase/msgheader.h"

#include <algorithm>

#include "runtime/ftndate.h"
#include "runtime/msgtext.h"
#include "core/bytes.h"
#include "core/text.h"

namespace korv {

namespace {

std::string StoredText(const MsgHeader& h, ZTextField f) { return TrimRight(h.Text(f)); }

void SetIfChanged(MsgHeader& h, ZTextField f, std::string_view value) {
  // Comparing against the trimmed stored text leaves a field untouched when only trailing blanks
  // differ, so its stored bytes stay as they are.
  if (StoredText(h, f) != value) h.SetText(f, value);
}

}  // namespace

std::string MsgHeader::Text(ZTextField f) const {
  auto first = bytes.begin() + f.offset, last = first + f.width;
  // Stops at the first NUL, or at the field width when there is none.
  return std::string(first, std::find(first, last, uint8_t{0}));
}

void MsgHeader::SetText(ZTextField f, std::string_view s) {
  // One byte is kept for the NUL: a 36-wide field holds at most 35 characters.
  s = s.substr(0, f.width - 1);
  std::fill_n(bytes.begin() + f.offset, f.width, uint8_t{0});
  std::copy(s.begin(), s.end(), bytes.begin() + f.offset);
}

uint16_t MsgHeader::Word(uint32_t off) const { return GetWord(bytes, off); }
void MsgHeader::SetWord(uint32_t off, uint16_t v) { PutWord(bytes, off, v); }

void MsgHeaderToMessage(const MsgHeader& h) {
  CurrentMessage& m = Msg();
  m.fromName = StoredText(h, msghdr::FromName);
  m.toName = StoredText(h, msghdr::ToName);
  m.subject = StoredText(h, msghdr::Subject);
  m.date = FtnNormaliseDate(h.Text(msghdr::Date));
  m.cost = h.Word(msghdr::Cost);
  m.attributes = h.Word(msghdr::Attributes);
  // Only net and node come from the header; zone and point are set to 0.
  m.fromAddress = FtnAddress{0, h.Word(msghdr::OrigNet), h.Word(msghdr::OrigNode), 0, {}};
  m.toAddress = FtnAddress{0, h.Word(msghdr::DestNet), h.Word(msghdr::DestNode), 0, {}};
}

void MsgHeaderFromMessage(MsgHeader& h) {
  const CurrentMessage& m = Msg();
  SetIfChanged(h, msghdr::FromName, m.fromName);
  SetIfChanged(h, msghdr::ToName, m.toName);
  SetIfChanged(h, msghdr::Subject, m.subject);
  // The date is rewritten only when the normalised stored date differs from the message's date.
  if (FtnNormaliseDate(h.Text(msghdr::Date)) != m.date.str()) h.SetText(msghdr::Date, m.date);
  h.SetWord(msghdr::Cost, m.cost);
  h.SetWord(msghdr::Attributes, m.attributes);
  h.SetWord(msghdr::OrigNet, m.fromAddress.net);
  h.SetWord(msghdr::OrigNode, m.fromAddress.node);
  h.SetWord(msghdr::DestNet, m.toAddress.net);
  h.SetWord(msghdr::DestNode, m.toAddress.node);
}

MsgHeader MsgNewHeader() {
  const CurrentMessage& m = Msg();
  MsgHeader h;
  MsgHeaderFromMessage(h);
  h.SetWord(msghdr::DestZone, m.toAddress.zone);
  h.SetWord(msghdr::OrigZone, m.fromAddress.zone);
  h.SetWord(msghdr::DestPoint, m.toAddress.point);
  h.SetWord(msghdr::OrigPoint, m.fromAddress.point);
  return h;
}

}  // namespace korv
