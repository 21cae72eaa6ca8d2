/*
 * Holds the one installed MailGate: MailGateInstall copies it in, CurrentMailGate returns it.
 */
#include "routing/mailgate.h"

namespace korv {

namespace {
MailGate g_gate;
}  // namespace

void MailGateInstall(const MailGate& gate) { g_gate = gate; }
const MailGate& CurrentMailGate() { return g_gate; }

}  // namespace korv
