// The address operations netmail routing rests on, and the making of a new netmail.
#pragma once
#include <string>
#include <string_view>

#include "core/ftnaddress.h"

namespace korv {

// One of our nodes, or a point of one in either form.
bool IsOwnNodeOrPoint(const FtnAddress& a);
// A point-net address (net = an AKA's point net, no point) becomes zone:net/node.point.
void PointNetTo4D(FtnAddress& a);
// The ALLOW-FIDO / FORBID-FIDO decision for a sender (name upper-cased).
bool IsGateAllowed(const FtnAddress& a, std::string_view upperName);

enum FidoRouteResult { kNoRoute = 0, kMailerRoutes = 1, kRoutedVia = 2 };
struct FidoRoute {
  FidoRouteResult result = kNoRoute;
  FtnAddress via;  // kRoutedVia
};
// The most specific ROUTE-FIDO (or Fido user) entry for the address, the earliest among
// equally specific ones; the mailer's own routing under FrontDoor unless FORCEPACK names it.
FidoRoute FindFidoRoute(const FtnAddress& a);
bool IsForcePacked(const FtnAddress& a);

// "^AVia Korvane 0.92 gamma <aka>, Mon d yyyy at hh:mm".
std::string MakeViaLine(const FtnAddress& aka);

// Fills the current message with a new netmail (Private and Local, INTL and point kludges,
// the tear line); clear empties the message first and dates it now.
void NewNetmail(bool clear, const FtnAddress& from, FtnAddress to, std::string_view fromName,
                std::string_view toName, std::string_view subject);

}  // namespace korv
