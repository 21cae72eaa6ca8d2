// Where netmail routing hands a netmail for the gateway user to the e-mail side of the engine:
// the translation to Internet mail (TranslateNetmail2Mail) and e-mail routing
// (UsenetRouteMail). The e-mail side installs itself here; while nothing is installed, a
// netmail allowed through the gateway ends its routing after the gate check.
#pragma once
#include <string_view>

namespace korv {

struct MailGate {
  // Turns the current netmail into an e-mail; false when it could not (and said why).
  bool (*translateNetmail2Mail)(std::string_view argument) = nullptr;
  // Routes the e-mail now in the current message.
  void (*usenetRouteMail)() = nullptr;
};

void MailGateInstall(const MailGate& gate);
const MailGate& CurrentMailGate();

}  // namespace korv
