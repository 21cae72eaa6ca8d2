// Netmail-to-mail translation: the netmail in the current message becomes an e-mail ready for
// e-mail routing.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// The destination, when given, stands for the netmail's first body line ("TO: user@domain").
// False when the netmail was bounced or could not be read.
bool TranslateNetmail2Mail(std::string_view destination);

struct FromTranslation {
  std::string address;       // the sender's e-mail address
  std::string path;          // the UUCP path for the "From " line
  std::string organization;
};
FromTranslation TranslateFromAddress();

// MSGID or REPLY text as a Message-ID; present is false when the message had no such kludge.
std::string MsgIdToMessageId(std::string_view kludgeValue, bool present);
// "14 Oct 96  10:14:00" as "Mon, 14 Oct 96 10:14:00 <time zone>".
std::string Fido2UsenetDate(std::string_view ftsDate);
// 1-12, or 0 for a name that is no month.
int MonthString2Nr(std::string_view name);
std::string RfcNow();

// The body re-wrapped to the width (clamped to 50-99).
void WrapBody(int width);
void AppendSignature();

}  // namespace korv
