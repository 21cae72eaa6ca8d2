// Mail-to-netmail translation: the e-mail in the current message becomes a netmail for an FTN
// destination that e-mail routing chose.
#pragma once
#include <string>
#include <string_view>

#include "core/ftnaddress.h"

namespace korv {

// False when the destination cannot be reached (the bounce lines are logged).
bool TranslateMail2Netmail(FtnAddress destination, std::string_view replyAddress, std::string_view userName);

// The first active Fido user at one of our nodes or points whose SysOp name is the name (any case).
bool FindPointUserByName(std::string_view name, FtnAddress& address);

// Message-ID or In-Reply-To (kind 'M' or 'I') as MSGID/REPLY text for AKA number aka.
std::string MessageIdToMsgId(char kind, std::string_view header, bool serial, std::string_view extra, int aka);

// "Wed, 9 Oct 1996 9:05:00 +0100" as "09 Oct 96  09:05:00".
std::string RfcToFtnDate(std::string_view dateLine);

// A user part made readable: "<" dropped, first letter capital, name separators to blanks.
std::string ReadableName(std::string_view user);

// The person's name in a To: or From: header line (headerLength 3 or 5).
std::string NameFromHeader(std::string_view line, size_t headerLength);

}  // namespace korv
