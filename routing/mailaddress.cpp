/*
 * Splits, extracts and rewrites e-mail addresses, maps FTN addresses to p/f/n/z host names and
 * back, and prepares names and values for header lines, reading every setting from
 * Config().record. Split and SplitSourceRoute call each other for "@host,...:" source routes;
 * SplitMailAddress seeds the step counter that both share, so each address gets its own budget of
 * hops. The host functions both start from GatewayAka, so a host written without some parts is
 * read back with the same gateway parts filled in.
 */
#include "routing/mailaddress.h"

#include "core/text.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/ftnaka.h"

namespace korv {

namespace {

constexpr size_t npos = std::string::npos;

// Empty when at is npos or the last position; otherwise everything after the character at at.
std::string After(std::string_view s, size_t at) { return at < s.size() ? std::string(s.substr(at + 1)) : ""; }

// The text of a header line from its n-th character on (1-based); empty when shorter.
std::string From(std::string_view line, size_t n) { return line.size() >= n ? std::string(line.substr(n - 1)) : ""; }

// Hops of source routes followed within one address; a longer route (no mailer writes one) is
// read as a plain address, so a hostile one cannot recurse through the stack.
constexpr int kMaxRouteSteps = 64;

// Declared ahead because SplitSourceRoute and Split call each other.
MailParts Split(std::string_view address, int& steps);

// @a,@b:user@c: the route becomes a bang path ending in the mailbox.
MailParts SplitSourceRoute(std::string a, int& steps) {
  // Example "@a,@b:user@c": the leading "@" goes, the route "a,@b" becomes "a!b", the mailbox
  // "user@c" splits to domain "c", and "a!b!c!user" is split again, giving domain "c", user "user"
  // in bang style.
  a.erase(0, 1);
  const size_t colon = a.find(':');
  std::string route;
  for (size_t i = 0; i < std::min(colon, a.size()); ++i) {
    if (a[i] == ',') continue;
    route += a[i] == '@' ? '!' : a[i];
  }
  if (colon == npos) return Split(route, steps);
  const MailParts box = Split(After(a, colon), steps);
  if (box.style != kLocalStyle) route += "!" + box.domain;
  return Split(route + "!" + box.user, steps);
}

MailParts Split(std::string_view address, int& steps) {
  std::string a(address);
  const size_t at = a.find('@');
  // Mixed "@" and "!": "a!b@c" becomes "c!a!b" (domain "a", user "b"); when the part after "@"
  // holds a "!" itself, only the part before "@" is kept.
  if (at != npos && a.find('!') != npos) {
    const std::string rest = After(a, at);
    a = rest.find('!') == npos ? rest + "!" + a.substr(0, at) : a.substr(0, at);
  }
  // Once steps reaches zero, a leading "@" is no longer a route and the address is split as it
  // stands.
  if (!a.empty() && a[0] == '@' && steps > 0) {
    --steps;
    return SplitSourceRoute(a, steps);
  }
  MailParts p;
  if (const size_t last = a.rfind('@'); last != npos) {
    p = {kDomainStyle, After(a, last), a.substr(0, last)};
    // A "%" in the user part moves the rest into the domain: "u%h@gw" gives user "u", domain
    // "h.gw".
    if (const size_t pc = p.user.find('%'); pc != npos) {
      p.domain = After(p.user, pc) + "." + p.domain;
      p.user.resize(pc);
    }
  } else if (const size_t bang = a.rfind('!'); bang != npos) {
    // Only the hop just before the user counts: "x!y.org!u" gives domain "y.org", user "u", and
    // domain style because of the dot.
    const size_t prev = bang == 0 ? npos : a.rfind('!', bang - 1);
    const size_t start = prev == npos ? 0 : prev + 1;
    p.domain = a.substr(start, bang - start);
    p.user = After(a, bang);
    p.style = p.domain.find('.') != npos ? kDomainStyle : kBangStyle;
  } else if (const size_t pc = a.rfind('%'); pc != npos) {
    p = {kDomainStyle, After(a, pc), a.substr(0, pc)};
  } else {
    // No "@", "!" or "%": the whole text is a local user, the default style.
    p.user = a;
  }
  return p;
}

}  // namespace

MailParts SplitMailAddress(std::string_view address) {
  int steps = kMaxRouteSteps;
  return Split(address, steps);
}

std::string ExtractMailAddress(std::string_view value) {
  std::string v = Trim(value);
  if (!v.empty() && v[0] == '<') {
    const size_t gt = v.find('>');
    if (gt == npos) return TrimRight(v.substr(1));
    // "<a@b> (Name)" is cut after ">" and gives "a@b".
    if (v.find('(', gt) != npos) v.resize(gt + 1);
    if (gt + 1 == v.size()) return TrimRight(v.substr(1, gt - 1));
    return Trim(v.substr(gt + 1));
  }
  if (const size_t lt = v.find('<'); lt != npos) {
    const size_t gt = v.find('>', lt);
    return TrimRight(v.substr(lt + 1, gt == npos ? npos : gt - lt - 1));
  }
  // "a@b (Name)" gives "a@b".
  if (const size_t paren = v.find('('); paren != npos) v.resize(paren);
  return TrimRight(v);
}

std::string ReplyAddress() {
  const InternetFields& f = Msg().internet;
  // The start positions skip "Reply-To: ", "Sender: " and "From: " (10, 8 and 6 characters); a
  // missing or empty line gives an empty address and the next one is tried.
  std::string a = ExtractMailAddress(From(f.replyToLine, 11));
  if (a.empty()) a = ExtractMailAddress(From(f.senderLine, 9));
  if (a.empty()) a = ExtractMailAddress(From(f.fromLine, 7));
  return a;
}

// Empty names and empty domain slots never match (five of the six are usually empty).
bool IsOwnDomain(std::string_view name) {
  const std::string x = UpperText(TrimRight(name));
  if (x.empty()) return false;
  const ConfigRecord& c = Config().record;
  if (x == UpperText(TrimRight(c.Text(cfg::SystemUucpName)))) return true;
  for (int i = 1; i <= 6; ++i)
    if (x == UpperText(TrimRight(c.Text(cfg::SystemDomain(i))))) return true;
  return false;
}

std::string FirstSystemDomain() { return Trim(Config().record.Text(cfg::SystemDomain(1))); }

FtnAddress GatewayAka() { return ConfigAka(ClampAka(Config().record.Byte(cfg::GatewayAka))); }

std::string FtnToDomainHost(const FtnAddress& a, std::string_view separator) {
  const FtnAddress g = GatewayAka();
  std::string host;
  // Small addresses, gateway 2:280/1: 2:280/5.3 gives "p3.f5"; the gateway itself without point
  // gives an empty host, and then no separator is appended either.
  if (Config().record.Byte(cfg::SmallAddresses) != 0) {
    if (a.point != 0 || g.point != 0) host += ".p" + std::to_string(a.point);
    if (a.node != g.node) host += ".f" + std::to_string(a.node);
    if (a.net != g.net) host += ".n" + std::to_string(a.net);
    if (a.zone != g.zone) host += ".z" + std::to_string(a.zone);
    if (!host.empty()) host.erase(0, 1);
  } else {
    if (a.point != 0 || g.point != 0) host += "p" + std::to_string(a.point) + ".";
    host += "f" + std::to_string(a.node) + ".n" + std::to_string(a.net) + ".z" + std::to_string(a.zone);
  }
  if (!host.empty()) host += separator;
  return host;
}

bool DomainHostToFtn(std::string_view host, FtnAddress& out) {
  // Parts missing from the host keep the gateway's zone, net and node; the point starts at 0.
  out = GatewayAka();
  out.point = 0;
  out.domain.clear();
  const std::string h = UpperText(host);
  size_t i = 0;
  while (i < h.size()) {
    const char part = h[i++];
    uint32_t value = 0;
    size_t digits = 0;
    // The check inside the loop stops before value can grow past what the uint16_t fields hold.
    for (; i < h.size() && h[i] >= '0' && h[i] <= '9'; ++i, ++digits) {
      value = value * 10 + uint32_t(h[i] - '0');
      if (value > 65535) return false;  // would wrap to another address
    }
    if (digits == 0) return false;
    switch (part) {
      case 'P': out.point = uint16_t(value); break;
      case 'F': out.node = uint16_t(value); break;
      case 'N': out.net = uint16_t(value); break;
      case 'Z': out.zone = uint16_t(value); break;
      default: return false;
    }
    // Exactly one character after the digits is skipped, so "p3.f5" and "p3-f5" read alike.
    if (i < h.size()) ++i;  // the separator, whatever it is
  }
  return !out.IsEmpty();
}

// DEL has no entry in the table (it covers 128-255) and becomes "_"; so does a table entry
// that is a control character.
std::string NameToLocalPart(std::string_view name, bool separate) {
  std::string n = TrimRight(name);
  if (const size_t paren = n.find('('); paren != npos) n.resize(paren);
  const ConfigRecord& c = Config().record;
  const char separator = char(c.Byte(cfg::NameSeparator));
  for (char& ch : n) {
    const uint8_t u = uint8_t(ch);
    // Blanks become the name separator only when separate is set; codes above 127 are looked up at
    // offset u - 128 in the table.
    if (ch == ' ' && separate) ch = separator;
    else if (u == 127) ch = '_';
    else if (u > 127) {
      const uint8_t mapped = c.Byte(cfg::AsciiConversion + (u - 128));
      ch = mapped < 32 || mapped == 127 ? '_' : char(mapped);
    }
  }
  return n;
}

std::string HeaderSafe(std::string_view value) {
  std::string out(value);
  for (char& ch : out)
    if (uint8_t(ch) < 32 && ch != '\t') ch = ' ';
  return out;
}

bool LogSwitchOn(int number) {
  const ConfigRecord& c = Config().record;
  // Either the debug-all byte or the switch's own byte turns the switch on.
  return c.Byte(cfg::LogDebugAll) != 0 || c.Byte(cfg::LogSwitch(number)) != 0;
}

}  // namespace korv
