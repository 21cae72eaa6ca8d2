/*
 * Builds the tables a simulation needs and feeds one hand-typed netmail or e-mail at a time
 * through the routing engine as the current message, logging a heading first. The typed values
 * arrive padded, so each is trimmed before use.
 */
#include "routing/tester_sim.h"

#include "core/ftnaddress.h"
#include "core/log.h"
#include "core/text.h"
#include "routing/email.h"
#include "routing/ftnroute.h"
#include "routing/netmail.h"
#include "routing/routefile.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/index.h"
#include "tdb/listindex.h"

namespace korv::tester {

void BuildTesterTables() {
  ReadUserBaseIndexTable();
  ReadAreaBaseIndexTable();
  InitRoutingTable();
  ListIndexBuild();
  InstallMailSide();
}

// Releases only the routing tables; the indexes built above are not released here.
void ReleaseTesterTables() { ReleaseRoutingTables(); }

void SimulateNetmail(const NetmailInput& in, const std::function<void()>& beforeRouting) {
  const FtnAddress from = FtnStrToAddr(TrimRight(in.fromAka));
  const FtnAddress to = FtnStrToAddr(TrimRight(in.toAka));
  NewNetmail(true, from, to, Trim(in.fromUser), Trim(in.toUser), "Subject");
  const std::string toLine = Trim(in.toLine);
  // The To: line is added to the body only when one was typed, so an empty field simulates a
  // netmail without it.
  if (!toLine.empty()) MsgsAddText(kBodyLine, "To: " + toLine);
  LogIndented("");
  LogIndented("-- Processing Simulated Netmail --");
  if (beforeRouting) beforeRouting();
  RouteNetmail();
}

void SimulateEmail(const EmailInput& in, const std::function<void()>& beforeRouting) {
  MsgsClear();
  CurrentMessage& m = Msg();
  m.internet.envelopeTo = Trim(in.rmail);
  m.internet.toLine = "To: " + Trim(in.toField);
  m.internet.fromLine = "From: " + Trim(in.fromField);
  m.internet.messageIdLine = kSimulatedMessageId;
  m.internetKind = kEmail;
  LogIndented("");
  LogIndented("-- Processing Simulated E-mail --");
  if (beforeRouting) beforeRouting();
  // The hook has already run, so it sees the recipient as typed, before this completes it.
  FixIncompleteToAddress();
  UsenetRouteMail();
}

}  // namespace korv::tester
