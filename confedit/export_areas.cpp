// AREAS.BBS and Squish-style exports of the area base.
#include "confedit/area_export.h"
#include "confedit/area_io.h"
#include "platform/swap.h"
#include "runtime/ftndate.h"
#include "runtime/version.h"
#include "tdb/basetype.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"

namespace korv::confedit {

namespace {

// Both exported files use CR LF line ends.
constexpr char kEol[] = "\r\n";

std::string Pad(std::string s, size_t width) {
  // Pad never shortens; a longer string is returned whole and pushes the later columns right.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// An empty string is not a whole number.
bool WholeNumber(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::string CreatedBy() { return std::string("; Created by ") + kProductName + " " + kVersion + kEol; }

// The base entry of an area line, always followed by at least one blank.
std::string BaseSpec(const AreaRecord& a) {
  const std::string path = a.Text(area::FidoPath);
  switch (BaseTypeOf(a.Byte(area::FidoBaseType))) {
    case BaseType::Msg: return Pad(path, 30) + ' ';
    case BaseType::Squish: return Pad("%" + path, 30) + ' ';
    case BaseType::Jam: return Pad("!" + path, 30) + ' ';
    default: {
      // Other base types write a path made only of digits as is, anything else as "P"; the entry
      // is padded to 32, or followed by one blank when it is 32 or longer.
      std::string entry = WholeNumber(path) ? path : "P";
      return entry.size() < 32 ? Pad(entry, 32) : entry + ' ';
    }
  }
}

// Areas in use with a Fido name, in record order.
template <typename Fn>
void ForEachExportedArea(Fn fn) {
  AreaRecord a;
  for (uint32_t n = 1; n <= AreaCount(); ++n) {
    // Record numbers run from 1 through AreaCount(); unreadable and deleted areas are skipped as
    // well as unnamed ones.
    if (!AreaRead(n, a) || a.Byte(area::Deleted) || a.Text(area::FidoName).empty()) continue;
    fn(a);
  }
}

// Type option, limits; "-$m"/"-$d" for Squish bases.
std::string TypeAndLimits(BaseType type, uint16_t keep, uint16_t days) {
  // A Squish base with keep 200 and days 30 gives "-$ -$m200 -$d30 "; a zero limit writes no
  // option, and an unknown type gets "-0 ".
  std::string s = type == BaseType::Msg ? "-f " : type == BaseType::Squish ? "-$ " : type == BaseType::Jam ? "-J " : "-0 ";
  const std::string prefix = type == BaseType::Squish ? "-$" : "-";
  if (keep > 0) s += prefix + "m" + std::to_string(keep) + ' ';
  if (days > 0) s += prefix + "d" + std::to_string(days) + ' ';
  return s;
}

std::string SquishLine(const std::string& keyword, uint8_t type, const std::string& path, uint16_t keep,
                       uint16_t days, const std::string& extra) {
  const BaseType base = BaseTypeOf(type);
  const bool known = base == BaseType::Msg || base == BaseType::Squish || base == BaseType::Jam;
  // For a base type other than Msg, Squish or JAM, the auto-create path from the configuration is
  // written instead of the stored path.
  const std::string shownPath = known ? path : Config().record.Text(cfg::AutoCreatePath);
  std::string line = keyword + ' ' + Pad(shownPath, 30) + ' ' + TypeAndLimits(base, keep, days) + extra;
  // JAM lines begin with ';', the mark these files use for comment lines.
  return (base == BaseType::Jam ? ";" : "") + line + kEol;
}

std::string SpecialLine(const char* keyword, uint32_t typeField, TextField pathField) {
  const ConfigRecord& c = Config().record;
  // The special areas take the configuration's default keep number and days, with no extra
  // options.
  return SquishLine(keyword, c.Byte(typeField), c.Text(pathField), c.Word(cfg::DefaultKeepNumber),
                    c.Word(cfg::DefaultKeepDays), "");
}

std::string AkaOptions(const AreaRecord& a) {
  std::string s;
  const int origin = a.Byte(area::OriginAka);
  // An origin AKA of 1 or less writes no -p option; a higher one is written as a full address.
  if (origin > 1) s += "-p" + FtnAddrToStr(ConfigAka(origin)) + ' ';
  const AkaSet akas = a.SeenByAkas();
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (k != origin && AkaSetTest(akas, k)) s += "-+" + FtnAddr3DToStr(ConfigAka(k)) + ' ';
  return s;
}

}  // namespace

std::string AreasBbsText(const std::string& dateText) {
  const ConfigRecord& c = Config().record;
  // The first line of AREAS.BBS holds origin 1 and the sysop name, separated by " ! ".
  std::string out = c.Text(cfg::Origin(1)) + " ! " + c.Text(cfg::SysopName) + kEol;
  out += std::string(";") + kEol + "; AREAS.BBS" + kEol + "; " + dateText + kEol + ";" + kEol + CreatedBy() + ";" + kEol;
  // The user address table is read once and used for every area.
  const auto users = FidoUserAddresses();
  ForEachExportedArea([&](const AreaRecord& a) {
    out += BaseSpec(a) + Pad(a.Text(area::FidoName), 30) + ' ' + RelativeNodeText(a, users) + kEol;
  });
  return out;
}

std::string SquishConfigText(const std::string& dateText) {
  std::string out = std::string("; Squish Area Configuration") + kEol + "; " + dateText + kEol + ";" + kEol + CreatedBy() +
                    ";" + kEol;
  const ConfigRecord& c = Config().record;
  out += SpecialLine("NetArea NETMAIL    ", cfg::NetmailType, cfg::NetmailPath);
  // The bad and dupe lines are written only when their type byte is non-zero; the netmail line
  // always is.
  if (c.Byte(cfg::BadmailType)) out += SpecialLine("BadArea BAD_MSGS   ", cfg::BadmailType, cfg::BadmailPath);
  if (c.Byte(cfg::DupemailType)) out += SpecialLine("DupeArea DUPE_MSGS ", cfg::DupemailType, cfg::DupemailPath);
  out += std::string(";") + kEol;
  const auto users = FidoUserAddresses();
  ForEachExportedArea([&](const AreaRecord& a) {
    // The padded Fido name is part of the keyword, so the path column follows a 30-wide name
    // column.
    out += SquishLine("EchoArea " + Pad(a.Text(area::FidoName), 30), a.Byte(area::FidoBaseType), a.Text(area::FidoPath),
                      a.Word(area::FidoLimit), a.Word(area::FidoAge), AkaOptions(a) + RelativeNodeText(a, users));
  });
  return out;
}

bool WriteExport(ExportFormat format, const std::string& name) {
  // The date is read once and passed to whichever text is built; the result is WriteFileWhole's.
  const std::string date = FtnNowDateStr();
  return WriteFileWhole(name, format == ExportFormat::AreasBbs ? AreasBbsText(date) : SquishConfigText(date));
}

}  // namespace korv::confedit
