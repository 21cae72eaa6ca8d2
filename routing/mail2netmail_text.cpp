// Header texts of the mail-to-netmail direction: Message-IDs as MSGIDs, RFC-822 dates as
// FTS-0001 dates, and the person's name in a To: or From: line.
#include <cctype>
#include <string>

#include "core/crc32.h"
#include "core/log.h"
#include "core/text.h"
#include "routing/mail2netmail.h"
#include "routing/mailaddress.h"
#include "runtime/ftnserial.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

constexpr size_t npos = std::string::npos;

// Continues a CRC-32 from start; UpperCrc starts it at 0xFFFFFFFF, the kvmid$ form at 0.
uint32_t Crc(std::string_view s, uint32_t start) { return Crc32Update(start, s.data(), s.size()); }

// Value of one hex digit in either case, or -1 so callers can reject the character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text between "<kvcid$" and "@" turned back into the MSGID it was made from.
std::string DecodeKvcid(std::string_view s) {
  // "$" plus g, h, i, j or k gives ":", "/", ".", " " or "@"; "$" plus two hex digits gives that
  // byte; any other "$", including a last one, is kept. Example "2$g280$h5$j1a2b" gives "2:280/5
  // 1a2b", reversing the escapes MsgIdToMessageId writes.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '$' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char code = s[i + 1];
    const char* plain = code == 'g' ? ":" : code == 'h' ? "/" : code == 'i' ? "." : code == 'j' ? " " : code == 'k' ? "@" : nullptr;
    if (plain) {
      out += plain;
      ++i;
    } else if (i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  // A decoded control byte such as "$0a" becomes a blank here instead of breaking the line.
  return HeaderSafe(out);
}

const char* KindName(char kind) {
  // Only the label in the log line; an unknown kind logs "?".
  return kind == 'M' ? "Message-ID" : kind == 'I' ? "In-Reply-To" : kind == 'R' ? "References" : "?";
}

std::string UpperCrc(std::string_view s) { return UpperText(HexLong(Crc(s, 0xFFFFFFFFu))); }

// Cleaning a name: outer quotes, then everything from "-", "(" or ",", quoted parts, double blanks.
std::string CleanName(std::string n) {
  auto isQuote = [](char c) { return c == '"' || c == '\'' || c == '`'; };
  // Both ends must be quote characters, not necessarily the same one.
  if (n.size() >= 2 && isQuote(n.front()) && isQuote(n.back())) n = n.substr(1, n.size() - 2);
  // Each cut keeps the text before the first such character: "Jan Olsen, Sysop" gives "Jan Olsen",
  // "Anne-Marie" gives "Anne".
  for (char cut : {'-', '(', ','})
    if (const size_t at = n.find(cut); at != npos) n.resize(at);
  // A quote without a partner removes everything from it to the end.
  for (size_t open; (open = n.find('"')) != npos;) {
    const size_t close = n.find('"', open + 1);
    n.erase(open, close == npos ? npos : close - open + 1);
  }
  for (size_t at; (at = n.find("  ")) != npos;) n.erase(at, 1);
  return Trim(n);
}

std::string Pad2(std::string s) { return s.size() == 1 ? "0" + s : s; }

// hh:mm:ss with one-digit parts padded; five characters get ":00".
std::string FixTime(std::string t) {
  std::string out;
  size_t start = 0;
  // At most three colon-separated parts, each padded: "9:05" gives "09:05", then ":00" makes
  // "09:05:00"; the result is cut to eight characters.
  for (int part = 0; start <= t.size() && part < 3; ++part) {
    const size_t colon = t.find(':', start);
    const std::string p = t.substr(start, colon == npos ? npos : colon - start);
    out += (part ? ":" : "") + Pad2(p);
    if (colon == npos) break;
    start = colon + 1;
  }
  if (out.size() == 5) out += ":00";
  return out.substr(0, 8);
}

// Four-digit years 19xx and 20xx keep their last two digits.
std::string ShortYears(std::string s) {
  for (size_t i = 0; i + 4 <= s.size(); ++i) {
    // The four characters must be a whole blank-separated word starting "19" or "20": "Oct 1996
    // 9:05" gives "Oct 96 9:05".
    const bool word = (i == 0 || s[i - 1] == ' ') && (i + 4 == s.size() || s[i + 4] == ' ');
    const bool digits = std::isdigit(uint8_t(s[i + 2])) && std::isdigit(uint8_t(s[i + 3]));
    if (word && digits && (s.compare(i, 2, "19") == 0 || s.compare(i, 2, "20") == 0)) s.erase(i, 2);
  }
  return s;
}

}  // namespace

std::string MessageIdToMsgId(char kind, std::string_view header, bool serial, std::string_view extra, int akaNumber) {
  const std::string t(header);
  const std::string aka = FtnAddrToStr(ConfigAka(akaNumber));
  // A usable id needs "<", then "@", then ">" in that order; otherwise it is logged and gets the
  // AKA with a fresh serial or the CRC of the whole header text.
  const size_t lt = t.find('<');
  const size_t at = lt == npos ? npos : t.find('@', lt);
  const size_t gt = at == npos ? npos : t.find('>', at);
  if (gt == npos) {
    LogTimed(std::string("Cannot UF invalid ") + KindName(kind) + ": \"" + t + "\"");
    return aka + " " + (serial ? FtnNextSerial() : UpperCrc(t));
  }
  const std::string q = t.substr(lt, gt - lt + 1);
  const std::string domain = UpperText(FirstSystemDomain());
  // An id made by MsgIdToMessageId for our first system domain (any case) is decoded back to the
  // MSGID it came from; with no domain set this never happens.
  if (q.starts_with("<kvcid$")) {
    const size_t qat = q.find('@');
    if (!domain.empty() && UpperText(q.substr(qat + 1)).starts_with(domain)) return DecodeKvcid(q.substr(7, qat - 7));
  }
  // With this setting the bracketed id itself is kept, followed by the sum of the two CRCs, a form
  // that MsgIdToMessageId turns back into the same id.
  if (Config().record.Byte(cfg::MessageIdToMsgid) == 1)
    return "kvmid$" + HeaderSafe(q) + " " + HexLong(Crc(extra, 0) + Crc(q, 0));
  if (t.empty() || serial) return aka + " " + FtnNextSerial();
  // The CRC of the bracketed id, so the same Message-ID always gives the same MSGID text.
  return aka + " " + UpperCrc(q);
}

std::string ReadableName(std::string_view user) {
  std::string n(user);
  if (n.starts_with('<')) n.erase(0, 1);
  if (!n.empty()) n[0] = UpperChar(n[0]);
  // Only the first letter is raised: "<jan.olsen" with separator "." gives "Jan olsen".
  const char separator = char(Config().record.Byte(cfg::NameSeparator));
  for (char& c : n)
    if (c == separator) c = ' ';
  return n;
}

std::string RfcToFtnDate(std::string_view dateLine) {
  const size_t first = dateLine.find(':');
  // Example "Date: Wed, 9 Oct 1996 9:05:00 +0100": the text after ": " loses "Wed," and the
  // century, giving "9 Oct 96 9:05:00 +0100".
  std::string d = first == npos ? "" : std::string(dateLine.substr(std::min(dateLine.size(), first + 2)));
  if (const size_t comma = d.find(','); comma != npos) d.erase(0, comma + 1);
  d = ShortYears(Trim(d));
  // A "199" or "200" that is not a separate word loses its first two characters as well.
  for (const char* century : {"199", "200"})
    if (const size_t at = d.find(century); at != npos) d.erase(at, 2);
  for (size_t at; (at = d.find("  ")) != npos;) d.erase(at, 1);
  size_t colon = d.find(':');
  if (colon == npos || colon < 2) return d.substr(0, 19);  // no time in it: kept as it stands
  // One-digit hour: "96 9:05" becomes "96 09:05", and colon moves one place right.
  if (d[colon - 2] == ' ') d.insert(colon - 1, "0"), ++colon;
  // The date is the text before the blank ahead of the hour, at most nine characters: "9 Oct 96",
  // padded below to "09 Oct 96".
  std::string date = colon >= 3 ? d.substr(0, std::min<size_t>(colon - 3, 9)) : "";
  const size_t blank = d.find(' ', colon);
  const std::string time = FixTime(d.substr(colon - 2, blank == npos ? npos : blank - (colon - 2)));
  if (date.size() > 1 && date[1] == ' ') date = "0" + date;
  return date.substr(0, 9) + "  " + time;
}

std::string NameFromHeader(std::string_view line, size_t n) {
  const std::string l(line);
  // A parenthesised comment comes first; when a "<" follows the "(", the text between the header
  // name and the "(" is taken instead of the comment.
  if (const size_t open = l.find('('); open != npos) {
    const size_t close = l.find(')', open);
    const std::string name = l.find('<', open) != npos
                                 ? Trim(l.substr(0, open).substr(std::min(open, n)))
                                 : l.substr(open + 1, close == npos ? npos : close - open - 1);
    if (std::string clean = CleanName(name); !clean.empty()) return clean;
  }
  // Next the display name before "<", taken from two characters after the first colon.
  if (const size_t lt = l.find('<'); lt != npos) {
    const size_t colon = l.find(':');
    const size_t start = colon == npos ? 0 : std::min(l.size(), colon + 2);
    if (std::string clean = CleanName(start < lt ? TrimRight(l.substr(start, lt - start)) : ""); !clean.empty())
      return clean;
  }
  const std::string rest = l.size() > n + 1 ? l.substr(n + 1) : "";
  if (l.find('@') == npos) return rest;
  return ReadableName(TrimLeft(rest.substr(0, rest.find('@'))));
}

}  // namespace korv
