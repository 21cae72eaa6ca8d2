// Recognising the control lines of FTN messages.
#pragma once
#include <string_view>

namespace korv {

// Entries of the kludge table, in the order they are tried.
enum KludgeEntry : int {
  kNoKludge = 0,
  kArea = 1, kSeenBy = 2, kOrigin = 3, kDashes = 4,                       // lines without ^A
  kPath = 5, kMsgId = 6, kIntl = 7, kTopt = 8, kFmpt = 9, kVia = 10,       // ^A lines
  kFlags = 11, kPid = 12, kReply = 13, kBadArea = 14, kBadRecipient = 15,
  kReplyAddr = 16, kReplyTo = 17, kReplyAlso = 18, kOtherKludge = 19,
};

// The first entry the line begins with (case-sensitive), or kNoKludge for message text.
KludgeEntry FtnKludgeEntry(std::string_view line);

}  // namespace korv
