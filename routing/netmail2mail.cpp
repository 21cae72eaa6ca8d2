/*
 * Turns the netmail in the current message into an Internet e-mail in place. The destination comes
 * from the argument or from the body's first "TO:" line, which is removed; body codes above 127 go
 * through the ASCII Conversion table, the FTN header lines are dropped and RFC-822 headers built,
 * then the body is wrapped and a signature appended. MsgIdToMessageId encodes a MSGID so that
 * MessageIdToMsgId can give it back when a reply returns.
 */
#include "routing/netmail2mail.h"

#include <string>

#include "core/log.h"
#include "core/text.h"
#include "platform/textfile.h"
#include "routing/bounce.h"
#include "routing/mailaddress.h"
#include "routing/routetables.h"
#include "routing/template.h"
#include "runtime/ftnserial.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"

namespace korv {

namespace {

std::string OwnDomain() {
  const ConfigRecord& c = Config().record;
  // A registered system uses its UUCP name, any other the first system domain.
  return c.Byte(cfg::WorldRegistered) != 0 ? Trim(c.Text(cfg::SystemUucpName)) : FirstSystemDomain();
}

std::string GatewayUser() { return TrimRight(Config().record.Text(cfg::GatewayUserName)); }

// The address from the first body line; empty after a bounce or when it cannot be read.
std::string DestinationFromBody() {
  CurrentMessage& m = Msg();
  // An empty body is only logged; no bounce is sent.
  if (m.body.Empty()) {
    LogTimed("[TranslateNetmail2Mail] Stuck reading first line. REPORT PLEASE!");
    return {};
  }
  std::string line = m.body[0];
  if (UpperText(line.substr(0, 3)) != "TO:") {
    BounceNetmail(GatewayUser(), LanguageLine(108));
    return {};
  }
  while (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string to = Trim(line.substr(3));
  if (to.empty()) {
    LogIndented("TO: line is missing a domain-style address (user@domain)");
    BounceNetmail(GatewayUser(), LanguageLine(109));
    return {};
  }
  // The TO: line leaves the body only when a destination was found.
  MsgsDeleteFirstRowFromBody();
  return to;
}

void ConvertBodyCharacters() {
  CurrentMessage& m = Msg();
  const ConfigRecord& c = Config().record;
  LineList out;
  for (std::string line : m.body) {
    for (char& ch : line)
      if (uint8_t(ch) >= 128) ch = char(c.Byte(cfg::AsciiConversion + (uint8_t(ch) - 128)));
    out.Add(line);
  }
  m.body = std::move(out);
}

void DropHeaders() {
  CurrentMessage& m = Msg();
  // The header lines' total is taken off textSize before they are cleared.
  m.textSize -= m.headers.Total();
  m.headers.Clear();
}

void AddHeader(std::string_view text) { MsgsAddText(kHeaderLine, text); }

void BuildHeader(const std::string& to, const FromTranslation& from) {
  CurrentMessage& m = Msg();
  InternetFields& f = m.internet;
  const std::string now = RfcNow();
  // AddHeader appends, so the call order is the header order; the empty line at the end separates
  // header and body.
  AddHeader("From " + from.path + " " + now);
  AddHeader("Received: by " + OwnDomain() + " (" + FtnTearLine().substr(4) + ")");
  AddHeader("          via FTN; " + now);
  AddHeader("          for " + to);
  f.dateLine = "Date: " + HeaderSafe(Fido2UsenetDate(m.date));
  AddHeader(f.dateLine);
  f.fromLine = "From: " + from.address + " (" + HeaderSafe(NameToLocalPart(m.fromName, false)) + ")";
  AddHeader(f.fromLine);
  // A netmail without MSGID gets "<none_" plus a fresh serial at the first system domain.
  f.messageIdLine = "Message-ID: " + MsgIdToMessageId(m.msgIdText, !m.msgIdText.empty());
  AddHeader(f.messageIdLine);
  if (!m.replyText.empty()) {
    f.inReplyToLine = "In-Reply-To: " + MsgIdToMessageId(m.replyText, true);
    AddHeader(f.inReplyToLine);
  }
  AddHeader("To: " + to);
  f.subjectLine = "Subject: " + HeaderSafe(m.subject);
  AddHeader(f.subjectLine);
  if (!from.organization.empty()) {
    f.organizationLine = "Organization: " + from.organization;
    AddHeader(f.organizationLine);
  }
  AddHeader("");
}

}  // namespace

bool TranslateNetmail2Mail(std::string_view destination) {
  CurrentMessage& m = Msg();
  std::string to = destination.empty() ? DestinationFromBody() : std::string(destination);
  if (to.empty()) return false;
  // Made header-safe once, since it goes into the Received, To: and envelope fields.
  to = HeaderSafe(to);
  LogTimed("Gating netmail for " + to + " to mail");
  ConvertBodyCharacters();
  DropHeaders();
  FromTranslation from = TranslateFromAddress();
  from.address = HeaderSafe(from.address);
  from.path = HeaderSafe(from.path);
  from.organization = HeaderSafe(from.organization);
  BuildHeader(to, from);
  WrapBody(Config().record.Byte(cfg::LineWrap));
  m.internet.envelopeTo = to;
  m.internet.toLine = "To: " + to;
  // Clears attribute bit 0x0010 before the message becomes an e-mail.
  m.attributes &= uint16_t(~0x0010);
  AppendSignature();
  m.kind = kInternetMessage;
  m.internetKind = kEmail;
  LogIndented("Mail: Main to = " + m.internet.envelopeTo.str());
  LogIndented("  " + m.internet.fromLine.str());
  LogIndented("  " + m.internet.toLine.str());
  LogIndented(from.organization.empty() ? "  No organization line" : "  Organization: " + from.organization);
  return true;
}

std::string MsgIdToMessageId(std::string_view value, bool present) {
  const std::string domain = FirstSystemDomain();
  if (!present) return "<none_" + FtnNextSerial() + "@" + domain + ">";
  const std::string m = HeaderSafe(value);
  // "kvmid$<a@b> 1234ABCD": the blank nine characters from the end marks this form, and "<a@b>" is
  // returned unchanged.
  if (m.size() > 9 && m[m.size() - 9] == ' ' && m.starts_with("kvmid$")) return m.substr(6, m.size() - 15);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string encoded;
  for (const char ch : m) {
    const uint8_t u = uint8_t(ch);
    // Letters, digits and "-" stay; ":", "/", ".", blank and "@" get letter escapes, every other
    // byte (including "$") "$" plus two hex digits: "2:280/5 1a2b" becomes "2$g280$h5$j1a2b".
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-') encoded += ch;
    else if (ch == ' ') encoded += "$j";
    else if (ch == '.') encoded += "$i";
    else if (ch == '/') encoded += "$h";
    else if (ch == ':') encoded += "$g";
    else if (ch == '@') encoded += "$k";
    else encoded += std::string("$") + kHex[u >> 4] + kHex[u & 15];
  }
  return "<kvcid$" + encoded + "@" + domain + ">";
}

void AppendSignature() {
  const CurrentMessage& m = Msg();
  const std::string name = UpperText(TrimRight(m.fromName));
  const SignatureEntry* chosen = nullptr;
  // Among entries for the sender's address, one whose user name matches wins at once; otherwise
  // the last entry without a user name is used.
  for (const SignatureEntry& e : RouteTables().signatures) {
    if (!FtnAddrEqual(e.address, m.fromAddress)) continue;
    if (!e.userName.empty() && e.userName == name) {
      chosen = &e;
      break;
    }
    if (e.userName.empty()) chosen = &e;
  }
  if (!chosen) return;
  TextFileReader file;
  if (!file.Open(chosen->fileName)) {
    LogTimed("Unable to open SIGNATURE file " + chosen->fileName);
    return;
  }
  // A blank line and the "-- " separator come before the file's lines; a file that cannot be
  // opened adds nothing.
  MsgsAddText(kBodyLine, "");
  MsgsAddText(kBodyLine, "-- ");
  for (std::string line; file.ReadLine(line);) MsgsAddText(kBodyLine, line);
}

}  // namespace korv
