// E-mail address forms shared by e-mail routing and both translations: splitting an address,
// taking it out of a header value, the reply address, the p#.f#.n#.z# host of an FTN address in
// both directions, and a person's name as the user part of an address.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ftnaddress.h"

namespace korv {

enum MailStyle : uint8_t { kLocalStyle = 1, kDomainStyle = 2, kBangStyle = 3 };
struct MailParts {
  uint8_t style = kLocalStyle;
  std::string domain, user;
};
MailParts SplitMailAddress(std::string_view address);

// The address in a header value: <addr>, addr (name), name <addr> or addr.
std::string ExtractMailAddress(std::string_view value);
// Reply-To, else Sender, else From of the current message.
std::string ReplyAddress();

// The system UUCP name or one of the system domains (any case, trailing blanks ignored).
bool IsOwnDomain(std::string_view name);
// The first system domain, trimmed; empty when none is set.
std::string FirstSystemDomain();
// The AKA the configuration names for gating.
FtnAddress GatewayAka();

// p3.f5.n280.z2 plus separator (parts equal to the gateway AKA's left out with small addresses).
std::string FtnToDomainHost(const FtnAddress& a, std::string_view separator);
// The reverse: P, F, N or Z, digits, one separator, from left to right; starts as the gateway
// AKA without point. False for another letter, missing digits, a part above 65535 or 0:0/0.0.
bool DomainHostToFtn(std::string_view host, FtnAddress& out);

// Cut at the first "(", blanks to the name separator when asked, codes above 126 through the
// ASCII Conversion table.
std::string NameToLocalPart(std::string_view name, bool separate);

// A value made fit for a header line: control characters (tab excepted) become blanks, so a
// CR, LF or NUL from an FTN field never starts a header of its own.
std::string HeaderSafe(std::string_view value);

// The log switches of the e-mail side (or debug for all).
bool LogSwitchOn(int number);
inline constexpr int kLogAddressTranslation = 4, kLogIncompleteFix = 6, kLogMapping = 10;

}  // namespace korv
