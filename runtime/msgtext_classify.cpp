#include "runtime/msgtext_classify.h"

#include <optional>
#include <string>

#include "core/ftnaddress.h"
#include "runtime/ftnserial.h"
#include "runtime/msgtext.h"
#include "runtime/seenby.h"
#include "tdb/config.h"
#include "tdb/database_records.h"
#include "tdb/index.h"
#include "tdb/recfile.h"
#include "core/text.h"

namespace korv {

namespace {

std::string WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// The text from its 1-based position on; empty beyond the end.
std::string_view From(std::string_view s, size_t position) {
  return position - 1 < s.size() ? s.substr(position - 1) : std::string_view();
}

std::string_view BeforeCr(std::string_view s) { return s.substr(0, s.find('\r')); }

// The text after the first blank; empty without one.
std::string_view AfterBlank(std::string_view s) {
  size_t blank = s.find(' ');
  return blank == std::string_view::npos ? std::string_view() : s.substr(blank + 1);
}

std::string_view FirstWord(std::string_view s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  s.remove_prefix(start);
  return s.substr(0, s.find(' '));
}

void TakeMsgId(CurrentMessage& m, const std::string& work) {
  std::string_view rest = AfterBlank(work);
  if (m.fromAddress.zone == 0 && !rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
    size_t colon = rest.find(':');
    if (colon != std::string_view::npos)
      if (std::optional<uint16_t> zone = FtnParseNumber(rest.substr(0, colon))) m.fromAddress.zone = *zone;
  }
  std::string serial(AfterBlank(rest));
  while (!serial.empty() && serial.back() == '\r') serial.pop_back();
  m.msgIdSerial = serial;
  m.msgIdText = TrimLeft(From(work, 9));
}

// "INTL destination origin".
void TakeIntl(CurrentMessage& m, const std::string& work) {
  std::string_view rest = From(work, 6);
  std::string_view destination = FirstWord(rest);
  if (destination.empty()) return;
  FtnFillAddress(FtnStrToAddr(destination), m.toAddress);
  std::string_view origin = FirstWord(rest.substr(destination.data() - rest.data() + destination.size()));
  if (!origin.empty()) FtnFillAddress(FtnStrToAddr(origin), m.fromAddress);
}

void TakePoint(uint16_t& point, const std::string& work) {
  if (std::optional<uint16_t> p = FtnParseNumber(FirstWord(AfterBlank(work)))) point = *p;
}

// The value of a REPLYADDR or REPLYALSO line: within its first 50 characters, after the kludge
// name and its blank.
std::string ReplyValue(std::string_view line) { return Trim(BeforeCr(From(line.substr(0, 50), 12))); }

void TakeReplyTo(CurrentMessage& m, std::string_view line) {
  std::string value(BeforeCr(TrimLeft(From(line.substr(0, 50), 10))));
  size_t blank = value.find(' ');
  m.replyToAddress = FtnStrToAddr(value.substr(0, blank));
  m.replyToName = blank == std::string::npos ? std::string() : Trim(value.substr(blank + 1));
}

bool IsTearLine(std::string_view line) {
  return line.size() == 3 || line[3] == '\n' || line[3] == '\r' || line[3] == ' ';
}

// Fills the fields a line carries and gives its class; a tear line may be replaced by ours.
LineClass Classify(bool replaceTear, KludgeEntry entry, std::string& line) {
  CurrentMessage& m = Msg();
  const std::string work = WithoutCr(line);
  switch (entry) {
    case kNoKludge: return kBodyLine;
    case kOrigin: m.originSeen = true; return kTrailerLine;
    case kDashes:
      m.tearSeen = true;
      if (!IsTearLine(line)) return kBodyLine;
      if (replaceTear && Config().record.Byte(cfg::ReplaceTear) != 0) line = FtnTearLine() + "\r";
      return kTrailerLine;
    case kMsgId: TakeMsgId(m, work); return kKludgeLine;
    case kIntl: TakeIntl(m, work); return kKludgeLine;
    case kTopt: TakePoint(m.toAddress.point, work); return kKludgeLine;
    case kFmpt: TakePoint(m.fromAddress.point, work); return kKludgeLine;
    case kVia: return m.kind == kFidoNetmail || m.kind == kTranslatedNetmail ? kTrailerLine : kDropLine;
    case kReply: m.replyText = From(work, 9); return kKludgeLine;
    case kBadArea: m.badArea = true; return kDropLine;
    case kBadRecipient: return kDropLine;
    case kReplyAddr: m.replyAddress = ReplyValue(line); return kKludgeLine;
    case kReplyAlso: m.replyAlso = ReplyValue(line); return kKludgeLine;
    case kReplyTo: TakeReplyTo(m, line); return kKludgeLine;
    case kSeenBy:
    case kPath: return kTrailerLine;
    default: return kKludgeLine;  // AREA:, FLAGS, PID and every other ^A line
  }
}

// The SEEN-BY cache is keyed by area number: an area the index cannot name gets no entry that
// another such area could find.
uint16_t AreaNumber(const std::string& fidoName) {
  uint16_t nr = AreaByFidoName(fidoName);
  if (nr == 0 || nr == kNilRecord) FtnClearSeenByCache();
  return nr;
}

// The lines of a SEEN-BY or PATH block that has just ended, its held line completed for the
// area; without an area there is nothing to complete it for.
std::vector<std::string> CompletedBlock(bool replaceTear, KludgeEntry block, const std::string& held) {
  const AreaRecord& area = MsgsArea();
  const std::string name = area.Text(area::FidoName);
  if (name.empty()) return {held};
  if (block == kSeenBy) return FtnMergeSeenBy(replaceTear, area, AreaNumber(name), held);
  return FtnAddPath(held, area);
}

void CompleteBlock(bool replaceTear) {
  CurrentMessage& m = Msg();
  if (m.previousEntry != kSeenBy && m.previousEntry != kPath) return;
  (m.previousEntry == kSeenBy ? m.seenByEnded : m.pathEnded) = true;
  for (const std::string& l : CompletedBlock(replaceTear, m.previousEntry, m.heldLine.str()))
    MsgsAddLineTo(kTrailerLine, l);
}

}  // namespace

void FtnClassifyLine(bool replaceTear, std::string_view text) {
  CurrentMessage& m = Msg();
  std::string line(text.substr(0, kMaxMsgLine));
  const KludgeEntry entry = FtnKludgeEntry(line);
  const LineClass cls = Classify(replaceTear, entry, line);
  const bool held = entry == kSeenBy || entry == kPath;
  if (held && entry == m.previousEntry) MsgsAddLineTo(kTrailerLine, m.heldLine);
  if (entry != m.previousEntry) CompleteBlock(replaceTear);
  if (!held) MsgsAddLineTo(cls, line);
  m.previousEntry = entry;
  if (held) m.heldLine = line;
}

void FtnClassifyEnd(bool replaceTear) {
  CompleteBlock(replaceTear);
  Msg().previousEntry = kNoKludge;
}

}  // namespace korv
