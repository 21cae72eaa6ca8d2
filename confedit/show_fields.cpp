/*
 * Describes which bytes hold which field for each record kind and how to print them, then prints
 * records from those descriptions. Each ShowField carries a name, a kind, an offset into the
 * record and a size used by texts and raw bytes. The Build functions list the fields in printing
 * order, and the public accessors keep each list in a function-local static built on first call.
 * ShowRecord walks a list and Value reads and formats each field, looking AKA addresses up in the
 * configuration record.
 */
#include "confedit/show_fields.h"

#include <algorithm>
#include <cstdio>

#include "core/bytes.h"
#include "core/ftnaddress.h"
#include "tdb/config_layout.h"
#include "tdb/database_records.h"
#include "tdb/database_sets.h"

namespace korv::confedit {

namespace {

using K = ShowKind;

// Indexed("FidoAkas", 3) gives FidoAkas[3].
std::string Indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// base places a text inside a nested block such as a forward entry; the field's max becomes the
// size that Value later passes back to GetText.
ShowField Text(std::string name, TextField f, uint32_t base = 0) {
  return {std::move(name), K::Text, base + f.offset, f.max};
}

void AddConfigScalars(std::vector<ShowField>& v) {
  using namespace cfg;
  // The order of insertion here is the order of the configuration's lines in the text.
  v.insert(v.end(), {Text("SystemPath", SystemPath), Text("SysopName", SysopName),
                     {"DupeChecks", K::Word, DupeChecks, 0}, {"DupeChecking", K::Byte, DupeChecking, 0},
                     {"MaxOpenHandles", K::Byte, MaxOpenHandles, 0}, {"CacheTdbFiles", K::Byte, CacheTdbFiles, 0},
                     Text("OversizedPath", OversizedPath), Text("LogFileName", LogFileName)});
  // AKA addresses and their point nets are listed as two runs sharing index numbers, so
  // FidoAkas[i] goes with AkaPointNets[i].
  for (int i = 1; i <= kAkaCount; ++i) v.push_back({Indexed("FidoAkas", i), K::Address, FidoAka(i), 0});
  for (int i = 1; i <= kAkaCount; ++i) v.push_back({Indexed("AkaPointNets", i), K::Word, AkaPointNet(i), 0});
  for (int i = 1; i <= 2; ++i) v.push_back({Indexed("InboundSecurity", i), K::Byte, InboundSecurity(i), 0});
  for (int i = 1; i <= 2; ++i) v.push_back(Text(Indexed("InboundDirs", i), InboundDir(i)));
  v.push_back(Text("OutboundDir", OutboundDir));
  // Archiver commands are numbered from 0, unlike the other arrays here, which start at 1.
  for (int t = 0; t < kArchiverCount; ++t) v.push_back(Text(Indexed("FidoPackCommands", t), FidoPackCommand(t)));
  for (int t = 0; t < kArchiverCount; ++t)
    v.push_back(Text(Indexed("FidoUnpackCommands", t), FidoUnpackCommand(t)));
  v.insert(v.end(), {{"MaxMsgLength", K::Long, MaxMsgLength, 0}, {"MaxArcLength", K::Long, MaxArcLength, 0},
                     {"FidoDefaultGroups", K::Groups, FidoDefaultGroups, 0}, {"FidoSystem", K::Byte, FidoSystem, 0},
                     {"GatewayTo", K::Byte, GatewayTo, 0}, {"NetmailType", K::Byte, NetmailType, 0},
                     Text("NetmailPath", NetmailPath), {"BadmailType", K::Byte, BadmailType, 0},
                     Text("BadmailPath", BadmailPath), {"DupemailType", K::Byte, DupemailType, 0},
                     Text("DupemailPath", DupemailPath), {"AutoCreateType", K::Byte, AutoCreateType, 0},
                     Text("AutoCreatePath", AutoCreatePath), {"StripSeenBy", K::Byte, StripSeenBy, 0},
                     {"AutoLink", K::Byte, AutoLink, 0}, {"ReplaceTear", K::Byte, ReplaceTear, 0},
                     {"DefaultKeepNumber", K::Word, DefaultKeepNumber, 0},
                     {"DefaultKeepDays", K::Word, DefaultKeepDays, 0}, {"ArcmailNames", K::Byte, ArcmailNames, 0},
                     {"GatewayAka", K::Byte, GatewayAka, 0}, {"NameSeparator", K::Byte, NameSeparator, 0}});
  for (int i = 1; i <= 2; ++i) v.push_back(Text(Indexed("Origins", i), Origin(i)));
  v.insert(v.end(), {{"WorldRegistered", K::Byte, WorldRegistered, 0},
                     {"UucpDefaultGroups", K::Groups, UucpDefaultGroups, 0}, Text("UucpSpoolPath", UucpSpoolPath),
                     {"MaxDatLength", K::Long, MaxDatLength, 0}, Text("SmartHost", SmartHost),
                     Text("SystemUucpName", SystemUucpName), Text("Backbone", Backbone),
                     Text("Organization", Organization)});
  for (int i = 1; i <= 6; ++i) v.push_back(Text(Indexed("SystemDomains", i), SystemDomain(i)));
  v.insert(v.end(), {Text("UucpPackCommand", UucpPackCommand), Text("UucpUnpackCommand", UucpUnpackCommand),
                     Text("GzipCommand", GzipCommand), Text("GunzipCommand", GunzipCommand),
                     {"PrivateMailType", K::Byte, PrivateMailType, 0}, Text("PrivateMailPath", PrivateMailPath)});
  for (int i = 1; i <= 10; ++i) v.push_back(Text(Indexed("PrivateSearchTexts", i), PrivateSearchText(i)));
  // The search texts and search fields are listed as two runs of ten that share index numbers.
  for (int i = 1; i <= 10; ++i)
    v.push_back({Indexed("PrivateSearchFields", i), K::Byte, PrivateSearchField(i), 0});
}

void AddConfigForwards(std::vector<ShowField>& v) {
  using namespace cfg;
  for (int i = 1; i <= kAreafixForwardCount; ++i) {
    // b is the start of the i-th forward block, and each sub-offset is relative to it, so this
    // forward's Address sits at b + afw::Address.
    const uint32_t b = AreafixForward(i);
    const std::string p = Indexed("AreafixForwards", i) + ".";
    v.insert(v.end(), {{p + "Address", K::Address, b + afw::Address, 0},
                       {p + "Unconditional", K::Byte, b + afw::Unconditional, 0},
                       Text(p + "AreaListPath", afw::AreaListPath, b), {p + "AreaListType", K::Byte, b + afw::AreaListType, 0},
                       Text(p + "AreaManager", afw::AreaManager, b), Text(p + "Password", afw::Password, b),
                       {p + "Group", K::Byte, b + afw::Group, 0}, {p + "AddPlus", K::Byte, b + afw::AddPlus, 0}});
  }
  for (int i = 1; i <= kNewsfixForwardCount; ++i) {
    const uint32_t b = NewsfixForward(i);
    const std::string p = Indexed("NewsfixForwards", i) + ".";
    v.insert(v.end(), {Text(p + "UplinkName", nfw::UplinkName, b),
                       Text(p + "NewsgroupsListPath", nfw::NewsgroupsListPath, b), {p + "Group", K::Byte, b + nfw::Group, 0}});
  }
}

void AddConfigTail(std::vector<ShowField>& v) {
  using namespace cfg;
  // AsciiConversion and the Reserved blocks print as raw escaped bytes, using the byte counts
  // given here.
  v.insert(v.end(), {{"AsciiConversion", K::Bytes, AsciiConversion, 128},
                     {"MaxSquishLength", K::Long, MaxSquishLength, 0}, {"MaxJamLength", K::Long, MaxJamLength, 0},
                     {"DefaultArchiver", K::Byte, DefaultArchiver, 0}, {"SmallAddresses", K::Byte, SmallAddresses, 0},
                     Text("MailerRescanFile", MailerRescanFile), Text("DBridgeQueue", DBridgeQueue),
                     Text("AreafixName", AreafixName), {"KillGatedNetmail", K::Byte, KillGatedNetmail, 0},
                     Text("NewsfixName", NewsfixName), {"UseSwapFile", K::Byte, UseSwapFile, 0},
                     Text("SwapFilePath", SwapFilePath), {"SwapFileSize", K::Byte, SwapFileSize, 0},
                     {"Fsc35Kludges", K::Byte, Fsc35Kludges, 0}, {"FidoFromStyle", K::Byte, FidoFromStyle, 0},
                     {"LogDebugAll", K::Byte, LogDebugAll, 0}});
  for (int i = 1; i <= 16; ++i) v.push_back({Indexed("LogSwitches", i), K::Byte, LogSwitch(i), 0});
  v.push_back({"Reserved1", K::Bytes, Reserved1, 5});
  for (int i = 1; i <= kCopyHeaderCount; ++i) v.push_back(Text(Indexed("CopyHeaderNames", i), CopyHeaderName(i)));
  for (int i = 1; i <= kCopyHeaderCount; ++i)
    v.push_back({Indexed("CopyHeaderTargets", i), K::Byte, CopyHeaderTarget(i), 0});
  v.insert(v.end(), {Text("GatewayUserName", GatewayUserName), {"UndeliverableMail", K::Byte, UndeliverableMail, 0},
                     {"BounceSmall", K::Byte, BounceSmall, 0}, {"AdminAddressType", K::Byte, AdminAddressType, 0},
                     Text("AdminFidoName", AdminFidoName), {"AdminFidoAddress", K::Address, AdminFidoAddress, 0},
                     Text("AdminEmail", AdminEmail), {"AdminSendLog", K::Byte, AdminSendLog, 0},
                     {"Reserved2", K::Bytes, Reserved2, 15}, Text("TimeZone", TimeZone),
                     {"AllowHeaders", K::Byte, AllowHeaders, 0}, {"MailGrade", K::Byte, MailGrade, 0},
                     {"NewsGrade", K::Byte, NewsGrade, 0}, {"TimeSlicing", K::Byte, TimeSlicing, 0},
                     {"NetmailDecodeFiles", K::Byte, NetmailDecodeFiles, 0}, Text("NetmailFilesPath", NetmailFilesPath),
                     {"PrivateDecodeFiles", K::Byte, PrivateDecodeFiles, 0}, Text("PrivateFilesPath", PrivateFilesPath),
                     {"Reserved3", K::Word, Reserved3, 0}, {"MinDiskFreeMb", K::Byte, MinDiskFreeMb, 0},
                     Text("DrivesToCheck", DrivesToCheck), {"LineWrap", K::Byte, LineWrap, 0},
                     {"Reserved4", K::Byte, Reserved4, 0}, {"MessageIdToMsgid", K::Byte, MessageIdToMsgid, 0},
                     {"UucpFilenames", K::Byte, UucpFilenames, 0}, Text("EditorRescanFile", EditorRescanFile),
                     {"OrganizationToOrigin", K::Byte, OrganizationToOrigin, 0}});
}

std::vector<ShowField> BuildConfig() {
  std::vector<ShowField> v;
  AddConfigScalars(v);
  AddConfigForwards(v);
  AddConfigTail(v);
  return v;
}

std::vector<ShowField> BuildArea() {
  using namespace area;
  // SeenByAkas is printed as the configuration's AKA addresses, not as raw bytes.
  return {{"AreaType", K::Byte, AreaType, 0}, Text("UsenetName", UsenetName), Text("FidoName", FidoName),
          Text("Comment", Comment), {"Groups", K::Groups, Groups, 0},
          {"FirstSubscription", K::Word, FirstSubscription, 0}, {"OriginAka", K::Byte, OriginAka, 0},
          {"SeenByAkas", K::Akas, SeenByAkas, 13}, {"Passive", K::Byte, Passive, 0},
          {"AllowPassive", K::Byte, AllowPassive, 0}, {"OriginChoice", K::Byte, OriginChoice, 0},
          Text("CustomOrigin", CustomOrigin), {"FidoBaseType", K::Byte, FidoBaseType, 0}, Text("FidoPath", FidoPath),
          {"FidoAge", K::Word, FidoAge, 0}, {"FidoLimit", K::Word, FidoLimit, 0},
          {"Moderated", K::Byte, Moderated, 0}, Text("Moderator", Moderator),
          {"DecodeFiles", K::Byte, DecodeFiles, 0}, Text("FilesPath", FilesPath)};
}

// These fields are shared by every user type; BuildUser appends the type's own block after them.
std::vector<ShowField> BuildUserCommon() {
  using namespace user;
  std::vector<ShowField> v = {{"Type", K::Byte, Type, 0}, Text("Organization", Organization),
                              {"AllowedGroups", K::Groups, AllowedGroups, 0}, {"Passive", K::Byte, Passive, 0},
                              Text("FixPassword", FixPassword), {"FixSpecial", K::Byte, FixSpecial, 0},
                              {"CreateAreas", K::Byte, CreateAreas, 0}, {"AllowSubDomains", K::Byte, AllowSubDomains, 0},
                              {"Reserved", K::Bytes, Reserved, 4}, {"FirstSubscription", K::Word, FirstSubscription, 0},
                              Text("UucpName", UucpName), {"WorldRegistered", K::Byte, WorldRegistered, 0}};
  for (int i = 1; i <= kDomainAddresses; ++i) v.push_back(Text(Indexed("DomainAddresses", i), DomainAddress(i)));
  return v;
}

// Starting from the common list means every user section opens with the same fields, Type first.
std::vector<ShowField> BuildUser(uint8_t type) {
  using namespace user;
  std::vector<ShowField> v = BuildUserCommon();
  std::vector<ShowField> part;
  switch (type) {
    case kFidoUser:
      part = {{"Address", K::Address, fido::Address, 0}, Text("SysopName", fido::SysopName),
              Text("PktPassword", fido::PktPassword), {"Compression", K::Byte, fido::Compression, 0},
              {"MaxPktLength", K::Long, fido::MaxPktLength, 0}, {"SendFormat", K::Byte, fido::SendFormat, 0},
              {"ExportAka", K::Byte, fido::ExportAka, 0}, {"DecodeFiles", K::Byte, fido::DecodeFiles, 0}};
      break;
    case kUucpUser:
      part = {{"Compress", K::Byte, uucp::Compress, 0}, {"AddBatchHeader", K::Byte, uucp::AddBatchHeader, 0}};
      break;
    case kBagSupplier: part = {Text("ReturnSystem", bag::ReturnSystem), Text("SearchPath", bag::SearchPath)}; break;
    case kSmtpInterface: part = {Text("SmtpInPath", smtp::SmtpInPath), Text("SmtpOutPath", smtp::SmtpOutPath)}; break;
    // A type that matches none of the cases gets only the common fields.
    default: break;
  }
  v.insert(v.end(), part.begin(), part.end());
  return v;
}

// Printable ASCII stays as it is; every other byte, including quote and backslash, becomes \xNN. A
// CP437 byte 0x82 prints as \x82, and a quote prints as \x22.
std::string Escaped(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 32 && c <= 126 && c != '"' && c != '\\') {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Bit k stands for the letter 'A' + k, so 0x5 gives AC. Any bit above bit 25 appends " +bits", and
// a set holding only such bits gives " +bits" with its leading blank.
std::string GroupLetters(uint32_t set) {
  std::string s;
  for (int k = 0; k < 26; ++k)
    if (set & (1u << k)) s += char('A' + k);
  if (set & ~0x03FFFFFFu) s += " +bits";
  return s.empty() ? "none" : s;
}

// The addresses the configuration gives the AKAs of a set; "none" for an empty set.
std::string AkaAddresses(std::span<const uint8_t> rec, uint32_t offset, std::span<const uint8_t> config) {
  // Copies the stored set out of the record, then tests AKAs 1 through kAkaSetAkas and prints the
  // configuration's address for each one that is set.
  AkaSet set{};
  std::copy_n(rec.begin() + offset, set.size(), set.begin());
  std::string s;
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (AkaSetTest(set, k)) s += (s.empty() ? "" : ", ") + FtnAddrToStr(GetAddress(config, cfg::FidoAka(k)));
  return s.empty() ? "none" : s;
}

std::string Value(std::span<const uint8_t> rec, const ShowField& f, std::span<const uint8_t> config) {
  // Numbers print in decimal, texts and addresses in quotes with escapes, group sets as letters
  // and AKA sets as addresses; an unknown kind prints nothing.
  switch (f.kind) {
    case K::Byte: return std::to_string(GetByte(rec, f.offset));
    case K::Word: return std::to_string(GetWord(rec, f.offset));
    case K::Long: return std::to_string(GetLong(rec, f.offset));
    // A text reads at most f.size bytes, narrowed to a byte as TextField's max.
    case K::Text: return Escaped(GetText(rec, {f.offset, uint8_t(f.size)}));
    case K::Address: return Escaped(FtnAddrToStr(GetAddress(rec, f.offset)));
    case K::Groups: return GroupLetters(GetDword(rec, f.offset));
    // Bytes shows exactly f.size raw bytes from the offset, with zeros written as \x00.
    case K::Bytes: return Escaped(std::string_view(reinterpret_cast<const char*>(rec.data() + f.offset), f.size));
    case K::Akas: return AkaAddresses(rec, f.offset, config);
  }
  return {};
}

}  // namespace

// Function-local statics are built once on first call and live until the program ends, so callers
// may keep the returned references.
const std::vector<ShowField>& ConfigShowFields() {
  static const std::vector<ShowField> v = BuildConfig();
  return v;
}
const std::vector<ShowField>& AreaShowFields() {
  static const std::vector<ShowField> v = BuildArea();
  return v;
}
const std::vector<ShowField>& SubscrShowFields() {
  static const std::vector<ShowField> v = [] {
    // Next comes first, then each entry slot, numbered from 1.
    std::vector<ShowField> f = {{"Next", K::Word, subscr::Next, 0}};
    for (int i = 1; i <= subscr::kEntries; ++i) f.push_back({Indexed("Entries", i), K::Word, subscr::Entry(i), 0});
    return f;
  }();
  return v;
}
const std::vector<ShowField>& GroupShowFields() {
  static const std::vector<ShowField> v = {Text("Description", group::Description),
                                           {"DefaultOriginAka", K::Byte, group::DefaultOriginAka, 0},
                                           {"ReadOnly", K::Byte, group::ReadOnly, 0}};
  return v;
}
const std::vector<ShowField>& UserShowFields(uint8_t type) {
  // Types 0 to 3 each get the list built for their own number; any larger type shares the list
  // built for 4.
  static const std::vector<ShowField> v[5] = {BuildUser(0), BuildUser(1), BuildUser(2), BuildUser(3), BuildUser(4)};
  return v[type < 4 ? type : 4];
}
const std::vector<ShowField>& ListShowFields(uint8_t kind) {
  using namespace list;
  static const std::vector<ShowField> header = {
      {"Kind", K::Byte, Kind, 0},           {"Next", K::Word, Next, 0},
      Text("ListName", ListName),            Text("Description", Description),
      Text("WelcomeFile", WelcomeFile),      {"ListAka", K::Byte, ListAka, 0},
      {"PrivateList", K::Byte, PrivateList, 0}, {"OnlyKnown", K::Byte, OnlyKnown, 0},
      {"Active", K::Byte, Active, 0},        Text("AreaName", AreaName),
      {"AreaToList", K::Byte, AreaToList, 0}, {"ListToArea", K::Byte, ListToArea, 0},
      {"DefaultAccess", K::Byte, DefaultAccess, 0}};
  // Member lists begin with Kind and Next, as the header list does, so the chain link prints for
  // every list record.
  static const std::vector<ShowField> fido = {{"Kind", K::Byte, Kind, 0}, {"Next", K::Word, Next, 0},
                                              {"Access", K::Byte, Access, 0}, {"Address", K::Address, Address, 0},
                                              Text("Name", Name), Text("EmailAddress", EmailAddress)};
  static const std::vector<ShowField> uucp = {{"Kind", K::Byte, Kind, 0}, {"Next", K::Word, Next, 0},
                                              {"Access", K::Byte, Access, 0}, Text("UucpAddress", UucpAddress)};
  // Header records get the header list and UUCP members get theirs; every other kind, gateway
  // members included, uses the Fido member list with Address, Name and EmailAddress.
  return kind == kListHeader ? header : kind == kUucpMember ? uucp : fido;
}

std::string ShowRecord(std::span<const uint8_t> rec, const std::vector<ShowField>& fields,
                       std::span<const uint8_t> config) {
  std::string out;
  // Each field becomes "Name = value" on its own line, in list order.
  for (const ShowField& f : fields) out += f.name + " = " + Value(rec, f, config) + "\n";
  return out;
}

}  // namespace korv::confedit
