/*
 * Turns the current netmail into a bounce and routes it. The body, addresses and sender name are
 * copied out of Msg() before NewNetmail starts the bounce, and the new text is built from those
 * copies. The bounce body is the BNCFIDO.TXT template or the built-in language lines, followed by
 * all of the original or, with BounceSmall, its first 20 lines.
 */
#include "routing/bounce.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "routing/routeclock.h"
#include "routing/template.h"
#include "runtime/ftndate.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

void AddBody(std::string_view text) { MsgsAddText(kBodyLine, text); }

// The language-line text used when BNCFIDO.TXT is missing.
void BuiltInText(const std::string& destination, const FtnAddress& aka, std::string_view reason) {
  const LocalTime now = RoutingNow();
  const std::string date = FtnDateStr(now.year, now.month, now.day, now.hour, now.minute, now.second);
  AddBody("");
  AddBody(LanguageLineWith(106, {destination, FtnAddrToStr(aka), date}));
  AddBody("");
  AddBody(LanguageLineWith(100, {reason}));
  AddBody("");
}

void AppendOriginal(const LineList& original) {
  AddBody("");
  const bool small = Config().record.Byte(cfg::BounceSmall) != 0;
  AddBody(small ? "First part of original message follows below" : "Original message follows below");
  // Each dash run is exactly as long as its heading: 44 characters for the short form, 30 for the
  // full one.
  AddBody(CharRun(small ? 44 : 30, '-'));
  AddBody("");
  // With BounceSmall, an original of 50 lines gives 20 lines and one of 8 lines gives 8.
  const size_t count = small ? std::min<size_t>(20, original.Count()) : original.Count();
  for (size_t i = 0; i < count; ++i) MsgsAddLineTo(kBodyLine, original[i]);
}

}  // namespace

void BounceNetmail(std::string_view sender, std::string_view reason) {
  CurrentMessage& m = Msg();
  ++m.bounceDepth;
  LogTimed("Bouncing netmail for \"" + m.toName.str() + "\"%" + FtnAddrToStr(m.toAddress));
  LineList original;
  original.Append(m.body);
  // The destination is taken as text now, while the current message still holds the original.
  const std::string destination = FtnAddrToStr(m.toAddress);
  const FtnAddress returnTo = m.fromAddress;
  const std::string returnName = m.fromName.str();
  LogIndented("  back to \"" + returnName + "\"%" + FtnAddrToStr(returnTo));
  SetTemplateMacros();
  // The bounce is sent from the own address that FtnBestAka picks for the return address, and the
  // built-in text names that same address.
  const FtnAddress aka = FtnBestAka(returnTo).aka;
  NewNetmail(true, aka, returnTo, sender, returnName, reason);
  LogIndented("  Reason: " + std::string(reason));
  LineList text;
  if (LoadTemplate(text, "BNCFIDO.TXT")) {
    for (const std::string& line : text) MsgsAddLineTo(kBodyLine, line);
  } else {
    BuiltInText(destination, aka, reason);
  }
  AppendOriginal(original);
  Msg().bounceDepth = 0;
  RouteNetmail();
}

}  // namespace korv
