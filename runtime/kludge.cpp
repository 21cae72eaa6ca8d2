/*
 * Classifies a message line by its prefix. Lines starting with ^A are tried against the control
 * table and otherwise count as kOtherKludge; all other lines are tried against the plain table and
 * otherwise count as kNoKludge.
 */
#include "runtime/kludge.h"

namespace korv {

namespace {

struct Prefix {
  KludgeEntry entry;
  std::string_view text;
};

// Only tried for lines without ^A; "---" matches any line that starts with three dashes.
constexpr Prefix kPlain[] = {
    {kArea, "AREA:"}, {kSeenBy, "SEEN-BY:"}, {kOrigin, " * Origin:"}, {kDashes, "---"}};

// After the ^A. REPLYADDR, REPLYTO and REPLYALSO come after REPLY: (which needs its colon).
constexpr Prefix kControl[] = {
    {kPath, "PATH:"},          {kMsgId, "MSGID:"},       {kIntl, "INTL"},         {kTopt, "TOPT"},
    {kFmpt, "FMPT"},           {kVia, "VIA"},            {kFlags, "FLAGS"},       {kPid, "PID:"},
    {kReply, "REPLY:"},        {kBadArea, "KRVBAD_AR"},  {kBadRecipient, "KRVBAD_RE"},
    {kReplyAddr, "REPLYADDR"}, {kReplyTo, "REPLYTO"},    {kReplyAlso, "REPLYALSO"},
};

}  // namespace

KludgeEntry FtnKludgeEntry(std::string_view line) {
  if (!line.empty() && line[0] == '\x01') {
    std::string_view rest = line.substr(1);
    for (const Prefix& p : kControl)
      if (rest.starts_with(p.text)) return p.entry;
    return kOtherKludge;
  }
  for (const Prefix& p : kPlain)
    if (line.starts_with(p.text)) return p.entry;
  return kNoKludge;
}

}  // namespace korv
