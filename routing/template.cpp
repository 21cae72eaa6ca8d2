/*
 * Builds message texts: language lines with "@1@"-style placeholders, and template files whose
 * "@NAME@" macros expand from g_values. SetTemplateMacros fills g_values from the current message,
 * the routing clock and the configuration. ExpandMacros, and so LoadTemplate, use whatever values
 * the last SetTemplateMacros call stored, so that call must come first for each message. Before
 * any call the values are empty strings.
 */
#include "routing/template.h"

#include "core/text.h"
#include "platform/hostpath.h"
#include "platform/textfile.h"
#include "routing/routeclock.h"
#include "runtime/msgtext.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "tdb/database_records.h"

namespace korv {

namespace {

// The position of each name is its index into g_values and into the values array in
// SetTemplateMacros, so the two orders must match.
constexpr std::array<std::string_view, kMacroCount> kNames = {
    "FIRSTUSERNAME", "LASTUSERNAME", "USERNAME", "SUBJECT",  "PASSWORD",   "DATE",     "TIME",    "FROMADDRESS",
    "TOADDRESS",     "TOUSERNAME",   "SYSOP",    "SYSOPFIRST", "AREANAME", "PID",     "VERSION", "WEEKDAY"};

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::array<std::string, kMacroCount> g_values;

std::string FirstWord(std::string_view s) { return std::string(s.substr(0, s.find(' '))); }

}  // namespace

std::string LanguageLine(uint16_t key) { return "*** Error: cannot find language line " + std::to_string(key); }

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out(text);
  int n = 1;
  for (std::string_view value : values) {
    const std::string mark = "@" + std::to_string(n++) + "@";
    // Only the first occurrence of each marker is replaced. Each marker is searched in the text as
    // already filled, so it can be found inside an earlier value.
    if (size_t at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
  }
  return out.substr(0, kMaxText);
}

std::string LanguageLineWith(uint16_t key, std::initializer_list<std::string_view> values) {
  return FillPlaceholders(LanguageLine(key), values);
}

const std::array<std::string, kMacroCount>& TemplateMacroValues() { return g_values; }

void SetTemplateMacros() {
  const CurrentMessage& m = Msg();
  const LocalTime now = RoutingNow();
  const std::string from = m.fromName.str();
  const size_t blank = from.find(' ');
  const std::string sysop = Config().record.Text(cfg::SysopName);
  // Only Fido and translated netmail take "Netmail" as AREANAME. Every other kind reads the area's
  // Fido name.
  const bool netmail = m.kind == kFidoNetmail || m.kind == kTranslatedNetmail;
  // LASTUSERNAME keeps the blank before it, so "John Smith" gives " Smith". PASSWORD is always
  // empty. The month is 1-based: 1 gives Jan and 12 gives Dec. The hour is not padded, as in
  // "9:05".
  const std::string values[kMacroCount] = {
      FirstWord(from),
      blank == std::string::npos ? std::string() : from.substr(blank),
      from,
      m.subject.str(),
      "",
      std::to_string(now.day) + " " + kMonths[(now.month + 11) % 12] + " " + std::to_string(now.year),
      std::to_string(now.hour) + ":" + PadLeftZero(std::to_string(now.minute), 2),
      FtnAddrToStr(m.fromAddress),
      FtnAddrToStr(m.toAddress),
      m.toName.str(),
      sysop,
      FirstWord(sysop),
      netmail ? std::string("Netmail") : MsgsArea().Text(area::FidoName),
      kProductName,
      kVersion,
      kWeekdays[now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0],
  };
  // Each value is cut to 50 characters.
  for (size_t i = 0; i < kMacroCount; ++i) g_values[i] = values[i].substr(0, 50);
}

// For example, with "a@x@USERNAME@", "X" is no macro, so "a@" is kept and reading goes on at "x".
// The "@" before USERNAME then opens the macro, which gives "a@x" followed by the user name. Names
// match in any case.
std::string ExpandMacros(std::string_view line) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    const size_t at = line.find('@', i);
    const size_t close = at == std::string_view::npos ? at : line.find('@', at + 1);
    if (close == std::string_view::npos) break;
    out.append(line.substr(i, at - i));
    const std::string name = UpperText(line.substr(at + 1, close - at - 1));
    size_t k = 0;
    while (k < kMacroCount && kNames[k] != name) ++k;
    if (k < kMacroCount) {
      out += g_values[k];
      i = close + 1;
    } else {
      out += '@';  // not a macro: this "@" stays, the closing one may open the next macro
      i = at + 1;
    }
  }
  // An "@" without a partner, and the text after it, is copied unchanged.
  if (i < line.size()) out.append(line.substr(i));
  return out.substr(0, kMaxText);
}

std::string TemplatePath(std::string_view fileName) {
  if (LastSeparator(fileName) != std::string_view::npos) return std::string(fileName);
  const std::string system = WithTrailingSeparator(Config().systemPath);
  // The separator follows the form of the system path, so the path stays in DOS style or slash
  // style.
  const char sep = IsDosForm(system) ? '\\' : '/';
  return system + "TXTS" + sep + std::string(fileName);
}

bool LoadTemplate(LineList& list, std::string_view fileName) {
  TextFileReader in;
  if (!in.Open(TemplatePath(fileName))) return false;
  std::string line;
  while (in.ReadLine(line)) list.AddText(ExpandMacros(line));
  return true;
}

}  // namespace korv
