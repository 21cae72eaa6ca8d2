/*
 * Turns the e-mail in the current message into a netmail in place. TranslateMail2Netmail first
 * checks that the destination, possibly swapped for a point user found by name, can be reached. It
 * then drops the old kludges and trailer, writes the netmail header from the Internet fields and
 * adds MSGID, REPLY, FSC-35 and PID kludges. Configured headers go into kludges or the body before
 * the header list is dropped, and a true result leaves a translated netmail for the caller to
 * route.
 */
#include "routing/mail2netmail.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "routing/ftnroute.h"
#include "routing/mailaddress.h"
#include "routing/netmail_body.h"
#include "routing/routeclock.h"
#include "routing/routetables.h"
#include "runtime/ftndate.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Keeps the text after the first ": ", cut before "(Was" or "(was" and limited to 71 characters.
// "Subject: Hi (was: Old)" gives "Hi ", and a line without ": " gives an empty subject.
std::string SubjectFrom(std::string_view line) {
  const size_t colon = line.find(": ");
  std::string s = colon == std::string_view::npos ? "" : std::string(line.substr(colon + 2));
  for (const char* was : {"(Was", "(was"})
    if (const size_t at = s.find(was); at != std::string::npos) s.resize(at);
  return s.substr(0, 71);
}

std::string DateNow() {
  const LocalTime t = RoutingNow();
  return FtnDateStr(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void AddKludge(std::string_view text) { MsgsAddText(kKludgeLine, "\x01" + HeaderSafe(text)); }

void DropList(LineList& list) {
  // textSize drops by the list's total before the clear, so it keeps counting only the lines still
  // held.
  Msg().textSize -= list.Total();
  list.Clear();
}

void AddReplyKludges(const std::string& reply) {
  const FtnAddress aka = GatewayAka();
  AddKludge("REPLYTO " + FtnAddrToStr(aka) + " " + TrimRight(Config().record.Text(cfg::GatewayUserName)));
  AddKludge("REPLYADDR " + reply);
  std::vector<std::string> given{reply};
  const InternetFields& f = Msg().internet;
  // The 1-based offsets skip "Reply-To: ", "Sender: " and "From: "; an address already given, the
  // reply address included, is added only once.
  const std::pair<std::string_view, size_t> lines[] = {{f.replyToLine, 11}, {f.senderLine, 9}, {f.fromLine, 7}};
  for (const auto& [line, from] : lines) {
    const std::string a = ExtractMailAddress(line.size() >= from ? line.substr(from - 1) : "");
    if (a.empty() || std::find(given.begin(), given.end(), a) != given.end()) continue;
    AddKludge("REPLYALSO " + a);
    given.push_back(a);
  }
}

// ":" followed by blanks keeps one blank.
std::string Squeezed(std::string line) {
  // Deletes one blank at a time until no ":" anywhere in the line has two blanks after it, so
  // "X-A:   b" becomes "X-A: b"; trailing carriage returns go too.
  for (size_t at; (at = line.find(":  ")) != std::string::npos;) line.erase(at + 1, 1);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::vector<std::string> HeadersNamed(std::string_view name) {
  std::vector<std::string> found;
  // Matching ignores case and needs the trimmed name followed by a blank, so a configured
  // "X-Mailer:" finds "x-mailer: ..." lines.
  const std::string prefix = UpperText(Trim(name)) + " ";
  for (const std::string& line : Msg().headers)
    if (UpperText(line).starts_with(prefix)) found.push_back(Squeezed(line));
  return found;
}

void CopyHeaders() {
  const ConfigRecord& c = Config().record;
  for (int i = 1; i <= 30; ++i)
    if (c.Byte(cfg::CopyHeaderTarget(i)) == 1 && !Trim(c.Text(cfg::CopyHeaderName(i))).empty())
      for (const std::string& line : HeadersNamed(c.Text(cfg::CopyHeaderName(i)))) AddKludge(line);
  bool first = true;
  for (int i = 1; i <= 30; ++i) {
    if (c.Byte(cfg::CopyHeaderTarget(i)) != 2 || Trim(c.Text(cfg::CopyHeaderName(i))).empty()) continue;
    for (const std::string& line : HeadersNamed(c.Text(cfg::CopyHeaderName(i)))) {
      const LineList& body = Msg().body;
      // Before the first body header, a blank separator goes on top unless the body already starts
      // with an empty or "\r" line. Each prepend goes above the last, so found lines A then B end
      // as B, A, blank, old body.
      if (first && (body.Empty() || (body[0] != "\r" && !body[0].empty()))) BodyPrepend({""});
      first = false;
      BodyPrepend({line});
    }
  }
}

std::string FromName(const std::string& reply, bool& longSender) {
  std::string name;
  if (Config().record.Byte(cfg::FidoFromStyle) == 1) {
    name = NameFromHeader(Msg().internet.fromLine, 5).substr(0, 35);
  } else {
    name = reply;
    longSender = reply.size() > 35;
    // A reply address over 35 characters is cut to 32 plus "...", 35 in all, and longSender later
    // puts the whole address into the body.
    if (longSender) name = reply.substr(0, 32) + "...";
  }
  return name.empty() ? "Unknown" : name;
}

}  // namespace

bool FindPointUserByName(std::string_view name, FtnAddress& address) {
  const auto& users = RouteTables().pointUsersByName;
  const auto it = users.find(UpperText(TrimRight(name)));
  if (it == users.end()) return false;
  address = it->second;
  return true;
}

bool TranslateMail2Netmail(FtnAddress destination, std::string_view replyAddress, std::string_view userName) {
  CurrentMessage& m = Msg();
  const std::string reply(replyAddress);
  const std::string name = ReadableName(userName);
  // Only a destination with no point user of that name, not one of our AKAs and without any route,
  // is bounced.
  if (!FindPointUserByName(name, destination) && !FtnIsOurAka(destination) &&
      FindFidoRoute(destination).result == kNoRoute) {
    LogTimed("Bouncing mail for " + FtnAddrToStr(destination));
    LogTimed("Target: Mail bounce (Reason: Unable to transport message to " + FtnAddrToStr(destination) + ")");
    return false;
  }
  LogTimed("Translating Mail -> Netmail");
  DropList(m.kludges);
  DropList(m.trailer);
  const std::string toName = (userName.empty() ? NameFromHeader(m.internet.toLine, 3) : name).substr(0, 35);
  const std::string subject = SubjectFrom(m.internet.subjectLine);
  const std::string date = m.internet.dateLine.empty() ? DateNow() : RfcToFtnDate(m.internet.dateLine);
  bool longSender = false;
  const std::string fromName = FromName(reply, longSender);
  NewNetmail(false, GatewayAka(), destination, HeaderSafe(fromName), HeaderSafe(toName), HeaderSafe(subject));
  // NewNetmail with clear false leaves the date alone, so it is set here from the Date: header or
  // the current time.
  m.date = date;
  const int aka = ClampAka(Config().record.Byte(cfg::GatewayAka));
  AddKludge("MSGID: " + MessageIdToMsgId('M', m.internet.messageIdLine, false, "", aka));
  const std::string inReplyTo = m.internet.inReplyToLine.str();
  // REPLY is added only when In-Reply-To has a '<', an '@' after it and a '>' after that.
  const size_t lt = inReplyTo.find('<'), at = inReplyTo.find('@', lt == std::string::npos ? 0 : lt);
  if (lt != std::string::npos && at != std::string::npos && inReplyTo.find('>', at) != std::string::npos)
    AddKludge("REPLY: " + MessageIdToMsgId('I', inReplyTo, false, "", aka));
  if (Config().record.Byte(cfg::Fsc35Kludges) != 0) AddReplyKludges(reply);
  AddKludge("PID: Korvane 0.92/g");
  if (longSender) BodyPrepend({"", "Message sender: " + reply, ""});
  CopyHeaders();
  // CopyHeaders reads the header list, so it has to run before the list is dropped.
  DropList(m.headers);
  m.kind = kTranslatedNetmail;
  LogIndented("Netmail: From: " + Quoted(m.fromName) + "%" + FtnAddrToStr(m.fromAddress));
  LogIndented("           To: " + Quoted(m.toName) + "%" + FtnAddrToStr(m.toAddress));
  return true;
}

}  // namespace korv
