/*
 * Holds the process's one current message and area record, and sends each added line to the list
 * of its class while keeping textSize in step. Once the text grows past the budget, later lines go
 * to the trash file until MsgsClear.
 */
#include "runtime/msgtext.h"

#include "runtime/msgtext_trash.h"
#include "tdb/database_records.h"

namespace korv {

namespace {

CurrentMessage g_msg;
AreaRecord g_area;

void Store(LineClass cls, std::string_view line) {
  if (cls == kDropLine) return;
  LineList& list = MsgsList(cls);
  int64_t before = list.Total();
  list.Add(line);
  // Adds the list's growth rather than the line's length, so textSize counts whatever Add counts.
  g_msg.textSize += list.Total() - before;
}

}  // namespace

CurrentMessage& Msg() { return g_msg; }

LineList& MsgsList(LineClass cls) {
  switch (cls) {
    case kKludgeLine: return g_msg.kludges;
    case kHeaderLine: return g_msg.headers;
    case kTrailerLine: return g_msg.trailer;
    default: return g_msg.body;
  }
}

void MsgsClear() {
  MsgsTrashEnd();
  std::string envelopeTo = g_msg.internet.envelopeTo.str();
  uint8_t firstMark = g_msg.translationMarks[0];
  // The envelope recipient and the first mark are copied out before the reset and put back after
  // it.
  g_msg = CurrentMessage{};
  g_msg.internet.envelopeTo = envelopeTo;
  g_msg.translationMarks[0] = firstMark;
}

void MsgsAddLineTo(LineClass cls, std::string_view line) {
  if (MsgsTrashing()) {
    MsgsTrashWrite(line);
    return;
  }
  Store(cls, line);
  // Checked after storing, so the line that crosses the budget stays in the lists and only later
  // lines are diverted.
  if (g_msg.textSize > kMsgTextBudget) MsgsTrashStart();
}

void MsgsAddText(LineClass cls, std::string_view text) { MsgsAddLineTo(cls, LineOfText(text)); }

std::string MsgsFindLine(LineClass cls, std::string_view prefix, bool ignoreCase) {
  return FindLine(MsgsList(cls), prefix, ignoreCase);
}

void MsgsDeleteFirstRowFromBody() { g_msg.textSize -= static_cast<int64_t>(g_msg.body.DeleteFirst()); }

void MsgsSetArea(const AreaRecord& area) { g_area = area; }
const AreaRecord& MsgsArea() { return g_area; }

}  // namespace korv
