/*
 * Describes each field of the set-up text as a SetupField (name, value kind, offset, size, limits,
 * option words, text rules) and converts between a record's bytes and text values. SetupFormat
 * turns a field's bytes into one or more strings, and SetupStore checks typed strings and writes
 * them into a record, returning a problem text or an empty string. The field lists are built on
 * first use into static vectors and reused. Toggle options are words separated by "|", each
 * optionally "=n" to set its stored value, and text stores pass through the form's own treatment.
 */
#include "confedit/setup_fields.h"

#include <charconv>
#include <climits>

#include "confedit/screen_fields.h"
#include "confedit/user_edit_form.h"
#include "core/filenames.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/database_records.h"
#include "tdb/database_sets.h"

namespace korv::confedit {

namespace {

using V = SetupValue;

// Indexed("InboundDirs", 2) gives "InboundDirs[2]".
std::string Indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// The size is the text field's maximum length; typeOffset names the byte holding a base type,
// which the kBasePath rule reads when the text is stored.
SetupField Txt(std::string name, TextField f, uint16_t rules = 0, uint32_t typeOffset = 0) {
  return {std::move(name), V::Text, f.offset, f.max, 0, 0, 0, {}, rules, typeOffset};
}
// atLeast refuses nonzero values below it while still allowing 0, which means no limit (see
// StoreNumber).
SetupField Num(std::string name, uint32_t off, uint32_t bytes, int64_t low, int64_t high, int64_t atLeast = 0) {
  return {std::move(name), V::Number, off, bytes, low, high, atLeast, {}, 0, 0};
}
SetupField Tog(std::string name, uint32_t off, std::string options) {
  return {std::move(name), V::Toggle, off, 1, 0, 0, 0, std::move(options), 0, 0};
}
// The meaning of size depends on the kind. For Letter fields, rules is the base value added to the
// letter's index, so 'A' stores the letter itself and 0 stores 0 to 25.
SetupField Of(std::string name, V kind, uint32_t off, uint32_t size = 0, uint16_t rules = 0) {
  return {std::move(name), kind, off, size, 0, 0, 0, {}, rules, 0};
}
// A low of 0 marks a field that accepts "auto" and stores it as 0; otherwise numbers from 1 to
// kAkaSetAkas are required.
SetupField AkaNr(std::string name, uint32_t off, bool automatic = false) {
  return {std::move(name), V::Aka, off, 1, automatic ? 0 : 1, kAkaSetAkas, 0, {}, 0, 0};
}
// Shifts a text field's offset by base, for fields inside a sub-record such as a forward entry.
TextField At(uint32_t base, TextField f) { return {base + f.offset, f.max}; }

// With ToggleWords, kArchivers stores arc 0 through op1 7 and then pkt 9, because "=9" resets the
// counter.
constexpr char kNoYes[] = "no|yes", kOffOn[] = "off|on", kBaseTypes[] = "none|msg|squish|jam";
constexpr char kArchivers[] = "arc|arj|lzh|pak|zip|zoo|rar|op1|pkt=9";
constexpr uint16_t kDir = kDirectory, kUpDir = kUpper | kDirectory;

void AddSystem(std::vector<SetupField>& v) {
  using namespace cfg;
  v.insert(v.end(), {Txt("SysopName", SysopName), Txt("SystemPath", SystemPath, kDir),
                     Txt("AreafixName", AreafixName), Txt("NewsfixName", NewsfixName),
                     Tog("DupeChecking", DupeChecking, kOffOn),
                     Num("DupeChecks", DupeChecks, 2, kDupeChecksRule.low, kDupeChecksRule.high),
                     Num("MaxOpenHandles", MaxOpenHandles, 1, kOpenHandlesRule.low, kOpenHandlesRule.high),
                     Tog("CacheTdbFiles", CacheTdbFiles, kOffOn), Txt("OversizedPath", OversizedPath, kDir),
                     Txt("LogFileName", LogFileName, kPathCase), Tog("UseSwapFile", UseSwapFile, kOffOn),
                     Txt("SwapFilePath", SwapFilePath, kPathCase),
                     Num("SwapFileSize", SwapFileSize, 1, kSwapSizeRule.low, kSwapSizeRule.high),
                     Tog("TimeSlicing", TimeSlicing, kNoYes),
                     Num("MinDiskFreeMb", MinDiskFreeMb, 1, kDiskFreeRule.low, kDiskFreeRule.high),
                     Txt("DrivesToCheck", DrivesToCheck, kNamesOnly)});
}

void AddFido(std::vector<SetupField>& v) {
  using namespace cfg;
  // In InboundSecurity the word "on" stores 0 and "off" stores 1, the reverse of kOffOn.
  for (int i = 1; i <= 2; ++i)
    v.insert(v.end(), {Txt(Indexed("InboundDirs", i), InboundDir(i), kUpDir),
                       Tog(Indexed("InboundSecurity", i), InboundSecurity(i), "on|off")});
  // "msg=1|squish|jam" stores msg as 1, squish as 2 and jam as 3. Each base path field takes its
  // type field's offset for the base path check.
  v.insert(v.end(), {Txt("OutboundDir", OutboundDir, kUpDir), Txt("Origins[1]", Origin(1)), Txt("Origins[2]", Origin(2)),
                     Tog("FidoSystem", FidoSystem, "binkley|frontdoor|d'bridge"), Txt("DBridgeQueue", DBridgeQueue, kDir),
                     Txt("MailerRescanFile", MailerRescanFile, kUpper), Txt("EditorRescanFile", EditorRescanFile, kUpper),
                     Num("MaxMsgLength", MaxMsgLength, 4, 0, INT32_MAX, kMinMessageLength),
                     Num("MaxSquishLength", MaxSquishLength, 4, 0, INT32_MAX, kMinMessageLength),
                     Num("MaxJamLength", MaxJamLength, 4, 0, INT32_MAX, kMinMessageLength),
                     Num("MaxArcLength", MaxArcLength, 4, 0, INT32_MAX, kMinArcLength),
                     Of("FidoDefaultGroups", V::Groups, FidoDefaultGroups), Tog("ArcmailNames", ArcmailNames, "arcmail|hex|all"),
                     Tog("AutoLink", AutoLink, kOffOn), Tog("StripSeenBy", StripSeenBy, kOffOn),
                     Tog("ReplaceTear", ReplaceTear, kOffOn), Tog("NetmailType", NetmailType, "msg=1|squish|jam"),
                     Txt("NetmailPath", NetmailPath, kBasePath, NetmailType),
                     Tog("NetmailDecodeFiles", NetmailDecodeFiles, "no|on-import"),
                     Txt("NetmailFilesPath", NetmailFilesPath, kDir), Tog("BadmailType", BadmailType, kBaseTypes),
                     Txt("BadmailPath", BadmailPath, kBasePath, BadmailType), Tog("DupemailType", DupemailType, kBaseTypes),
                     Txt("DupemailPath", DupemailPath, kBasePath, DupemailType),
                     Num("DefaultKeepNumber", DefaultKeepNumber, 2, 0, 65535), Num("DefaultKeepDays", DefaultKeepDays, 2, 0, 65535),
                     Tog("AutoCreateType", AutoCreateType, kBaseTypes), Txt("AutoCreatePath", AutoCreatePath, kDir)});
  // Pack commands exist for archivers 0 to 7 only, and unpack commands for every archiver except
  // 7, so the two lists differ in length.
  for (int t = 0; t < kArchiverCount; ++t) {
    if (t < 8) v.push_back(Txt(Indexed("FidoPackCommands", t), FidoPackCommand(t)));
    if (t != 7) v.push_back(Txt(Indexed("FidoUnpackCommands", t), FidoUnpackCommand(t)));
  }
  v.push_back(Tog("DefaultArchiver", DefaultArchiver, kArchivers));
}

void AddGateway(std::vector<SetupField>& v) {
  using namespace cfg;
  v.insert(v.end(), {AkaNr("GatewayAka", GatewayAka), Txt("GatewayUserName", GatewayUserName),
                     Tog("GatewayTo", GatewayTo, kNoYes), Tog("KillGatedNetmail", KillGatedNetmail, kNoYes),
                     Tog("AllowHeaders", AllowHeaders, kNoYes),
                     Num("LineWrap", LineWrap, 1, kLineWrapRule.low, kLineWrapRule.high),
                     Tog("Fsc35Kludges", Fsc35Kludges, kNoYes), Tog("FidoFromStyle", FidoFromStyle, "e-mail-address|full-name")});
  for (int i = 1; i <= kCopyHeaderCount; ++i)
    v.insert(v.end(), {Txt(Indexed("CopyHeaderNames", i), CopyHeaderName(i)),
                       Tog(Indexed("CopyHeaderTargets", i), CopyHeaderTarget(i), "not|kludge|text")});
  // AsciiConversion is 128 single characters stored as typed; NameSeparator is one character
  // converted by NameSeparatorOf when stored.
  v.insert(v.end(), {Of("AsciiConversion", V::Chars, AsciiConversion, 128),
                     Tog("MessageIdToMsgid", MessageIdToMsgid, "no|include"),
                     Tog("OrganizationToOrigin", OrganizationToOrigin, "no|yes|override"),
                     Of("NameSeparator", V::Chars, NameSeparator, 1), Tog("SmallAddresses", SmallAddresses, kNoYes)});
}

void AddUucp(std::vector<SetupField>& v) {
  using namespace cfg;
  v.insert(v.end(), {Txt("Organization", Organization), Txt("UucpSpoolPath", UucpSpoolPath, kDir),
                     Txt("SystemUucpName", SystemUucpName), Tog("WorldRegistered", WorldRegistered, kNoYes),
                     Txt("SmartHost", SmartHost), Txt("Backbone", Backbone)});
  for (int i = 1; i <= 6; ++i) v.push_back(Txt(Indexed("SystemDomains", i), SystemDomain(i)));
  v.insert(v.end(), {Of("UucpDefaultGroups", V::Groups, UucpDefaultGroups), Txt("TimeZone", TimeZone),
                     Num("MaxDatLength", MaxDatLength, 4, 0, INT32_MAX, kMinDatLength),
                     Tog("UndeliverableMail", UndeliverableMail, "netmail|bounce"), Tog("BounceSmall", BounceSmall, kNoYes),
                     Of("MailGrade", V::Letter, MailGrade, 1, 'A'), Of("NewsGrade", V::Letter, NewsGrade, 1, 'A'),
                     Tog("UucpFilenames", UucpFilenames, "normal|no-bitmask"), Txt("UucpPackCommand", UucpPackCommand),
                     Txt("UucpUnpackCommand", UucpUnpackCommand), Txt("GzipCommand", GzipCommand),
                     Txt("GunzipCommand", GunzipCommand)});
}

// First, since the other fields name AKAs by number.
void AddAkas(std::vector<SetupField>& v) {
  using namespace cfg;
  // Each AKA contributes its address and its point net, with names indexed from 1.
  for (int i = 1; i <= kAkaCount; ++i)
    v.insert(v.end(), {Of(Indexed("FidoAkas", i), V::Address, FidoAka(i)), Num(Indexed("AkaPointNets", i), AkaPointNet(i), 2, 0, 65535)});
}

void AddLists(std::vector<SetupField>& v) {
  using namespace cfg;
  // Each forward's fields are named with the prefix "AreafixForwards[i]." and placed at offsets
  // relative to that forward's base.
  for (int i = 1; i <= kAreafixForwardCount; ++i) {
    const uint32_t b = AreafixForward(i);
    const std::string p = Indexed("AreafixForwards", i) + ".";
    v.insert(v.end(), {Of(p + "Address", V::Address, b + afw::Address), Tog(p + "Unconditional", b + afw::Unconditional, kNoYes),
                       Txt(p + "AreaListPath", At(b, afw::AreaListPath), kPathCase),
                       Tog(p + "AreaListType", b + afw::AreaListType, "areas.bbs|name-list"),
                       Txt(p + "AreaManager", At(b, afw::AreaManager)), Txt(p + "Password", At(b, afw::Password)),
                       Of(p + "Group", V::Letter, b + afw::Group, 1, 0), Tog(p + "AddPlus", b + afw::AddPlus, kNoYes)});
  }
  for (int i = 1; i <= kNewsfixForwardCount; ++i) {
    const uint32_t b = NewsfixForward(i);
    const std::string p = Indexed("NewsfixForwards", i) + ".";
    v.insert(v.end(), {Txt(p + "UplinkName", At(b, nfw::UplinkName)),
                       Txt(p + "NewsgroupsListPath", At(b, nfw::NewsgroupsListPath), kPathCase),
                       Of(p + "Group", V::Letter, b + nfw::Group, 1, 0)});
  }
}

void AddOther(std::vector<SetupField>& v) {
  using namespace cfg;
  v.insert(v.end(), {Tog("PrivateMailType", PrivateMailType, kBaseTypes),
                     Txt("PrivateMailPath", PrivateMailPath, kBasePath, PrivateMailType),
                     Tog("PrivateDecodeFiles", PrivateDecodeFiles, "no|on-import"),
                     Txt("PrivateFilesPath", PrivateFilesPath, kDir)});
  for (int i = 1; i <= 10; ++i)
    v.insert(v.end(), {Txt(Indexed("PrivateSearchTexts", i), PrivateSearchText(i), kUpper),
                       Tog(Indexed("PrivateSearchFields", i), PrivateSearchField(i), "from|to|subj")});
  v.push_back(Tog("LogDebugAll", LogDebugAll, kNoYes));
  for (int i = 1; i <= 16; ++i) v.push_back(Tog(Indexed("LogSwitches", i), LogSwitch(i), kNoYes));
  v.insert(v.end(), {Tog("AdminAddressType", AdminAddressType, "disable|fido|uucp"), Txt("AdminFidoName", AdminFidoName),
                     Of("AdminFidoAddress", V::Address, AdminFidoAddress), Txt("AdminEmail", AdminEmail),
                     Tog("AdminSendLog", AdminSendLog, kNoYes)});
}

std::vector<SetupField> BuildConfig() {
  std::vector<SetupField> v;
  // The order of these calls is the order of the fields in the list, and so in the exported text.
  for (auto add : {AddAkas, AddSystem, AddFido, AddGateway, AddUucp, AddLists, AddOther}) add(v);
  return v;
}

std::vector<SetupField> BuildArea() {
  using namespace area;
  // FidoPath is checked against whatever base type FidoBaseType holds in the record when the path
  // is stored.
  return {Txt("UsenetName", UsenetName, kUpper), Txt("Comment", Comment), Tog("AreaType", AreaType, "echo|net|local"),
          Of("Groups", V::Groups, Groups), Tog("AllowPassive", AllowPassive, kNoYes), Tog("Passive", Passive, kNoYes),
          Tog("OriginChoice", OriginChoice, "custom|origin1|origin2"), Txt("CustomOrigin", CustomOrigin),
          AkaNr("OriginAka", OriginAka), Of("SeenByAkas", V::AkaSet, SeenByAkas), Tog("Moderated", Moderated, "none|use"),
          Txt("Moderator", Moderator), Tog("FidoBaseType", FidoBaseType, kBaseTypes),
          Txt("FidoPath", FidoPath, kBasePath, FidoBaseType), Num("FidoAge", FidoAge, 2, 0, 65535),
          Num("FidoLimit", FidoLimit, 2, 0, 65535), Tog("DecodeFiles", DecodeFiles, "no|on-import"),
          Txt("FilesPath", FilesPath, kPathCase | kTrimLeft)};
}

std::vector<SetupField> Domains() {
  std::vector<SetupField> v;
  for (int i = 1; i <= user::kDomainAddresses; ++i)
    v.push_back(Txt(Indexed("DomainAddresses", i), user::DomainAddress(i), i == 1 ? kFirstDomain : kDomain));
  return v;
}

std::vector<SetupField> BuildUser(uint8_t type) {
  using namespace user;
  // These shared fields are built once here and reused across the user types below.
  const SetupField org = Txt("Organization", Organization), groups = Of("AllowedGroups", V::Groups, AllowedGroups),
                   passive = Tog("Passive", Passive, kNoYes), password = Txt("FixPassword", FixPassword),
                   special = Tog("FixSpecial", FixSpecial, kNoYes), create = Tog("CreateAreas", CreateAreas, kNoYes),
                   world = Tog("WorldRegistered", WorldRegistered, kNoYes),
                   sub = Tog("AllowSubDomains", AllowSubDomains, kNoYes);
  std::vector<SetupField> v;
  // The default case covers the SMTP layout and any other type value. Every type except the bag
  // supplier gets the domain address fields appended.
  switch (type) {
    case kFidoUser:
      v = {Txt("SysopName", fido::SysopName, kTrimLeft), org, groups, password, special, create, passive,
           Txt("PktPassword", fido::PktPassword), AkaNr("ExportAka", fido::ExportAka, true),
           Num("MaxPktLength", fido::MaxPktLength, 4, 0, INT32_MAX), Tog("Compression", fido::Compression, kArchivers),
           Tog("SendFormat", fido::SendFormat, "normal|hold|crash|direct"), Tog("DecodeFiles", fido::DecodeFiles, kNoYes),
           Txt("UucpName", UucpName), world, sub};
      break;
    case kUucpUser:
      v = {org, groups, passive, password, special, create, Tog("Compress", uucp::Compress, "none|compress|gzip"),
           Tog("AddBatchHeader", uucp::AddBatchHeader, kNoYes), world, sub};
      break;
    case kBagSupplier:
      // The bag supplier returns early, so it has no domain addresses.
      return {org, groups, create, Txt("SearchPath", bag::SearchPath, kUpper | kTrimLeft), Txt("ReturnSystem", bag::ReturnSystem)};
    default:
      v = {org, passive, Txt("SmtpInPath", smtp::SmtpInPath, kUpper | kNormalise | kTrimLeft),
           Txt("SmtpOutPath", smtp::SmtpOutPath, kUpper | kNormalise | kTrimLeft), world, sub};
  }
  const std::vector<SetupField> domains = Domains();
  v.insert(v.end(), domains.begin(), domains.end());
  return v;
}

// The words of an option list, each with its stored value.
const char* WordOf(const std::vector<ToggleWord>& words, uint8_t value) {
  // Returns null when no word has the value; SetupFormat then shows the raw number.
  for (const ToggleWord& w : words)
    if (w.value == value) return w.word.c_str();
  return nullptr;
}

// The whole text must be one number: an empty text, trailing characters such as "12x", or leading
// blanks are refused.
bool ReadWhole(const std::string& text, int64_t& n) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, n);
  return ec == std::errc() && p == end && !text.empty();
}

std::string OneOf(const std::vector<ToggleWord>& words) {
  std::string s;
  // Joins the words for a problem text, for example "no, yes".
  for (const ToggleWord& w : words) s += (s.empty() ? "" : ", ") + w.word;
  return s;
}

int64_t GetNumber(const SetupField& f, std::span<const uint8_t> rec) {
  // Sizes other than 1 and 2 are read as 4 bytes.
  return f.size == 1 ? GetByte(rec, f.offset) : f.size == 2 ? GetWord(rec, f.offset) : GetLong(rec, f.offset);
}

// The text after the form's own treatment of a changed value.
std::string FormText(const SetupField& f, std::string s, std::span<const uint8_t> rec) {
  // The steps run in a fixed order: upper case, trimming, drive letters and normalising on the
  // bare text, then the directory, path case and base path checks on a padded copy, whose trailing
  // blanks are dropped at the end.
  if (f.rules & kUpper) s = UpperText(s);
  s = (f.rules & kTrimLeft) ? Trim(s) : TrimRight(s);
  if (f.rules & kNamesOnly) s = DriveLetters(s);
  if (f.rules & kNormalise) s = DirectoryNormalise(s);
  // The pad width is at least the field size, but longer text is never cut, so the length check
  // after FormText still sees it.
  std::string padded = Padded(s, std::max<size_t>(s.size(), f.size));
  if (f.rules & kDirectory) DirectoryCheck(padded);
  if (f.rules & kPathCase) PathCase(padded);
  // The check is chosen by the base type byte as the record holds it at this moment.
  if (f.rules & kBasePath) BasePathCheck(rec[f.typeOffset])(padded);
  return TrimRight(padded);
}

std::string StoreText(const SetupField& f, const std::string& typed, std::span<uint8_t> rec) {
  // Bytes below blank and DEL are refused; bytes from 128 up pass, because c is unsigned.
  for (unsigned char c : typed)
    if (c < ' ' || c == 127) return f.name + " holds a control character";
  // Length is checked both before and after the form's treatment, since the treatment can change
  // the text's length.
  if (typed.size() > f.size) return f.name + " is longer than " + std::to_string(f.size) + " characters";
  if (f.rules & (kDomain | kFirstDomain)) {
    const std::string why = DomainAddressProblem(typed, f.rules & kFirstDomain);
    if (!why.empty()) return f.name + ": " + why;
  }
  const std::string s = FormText(f, typed, rec);
  if (s.size() > f.size) return f.name + " becomes " + s + ", longer than " + std::to_string(f.size) + " characters";
  // The record is written only when the treated text differs from the stored text, leaving its
  // bytes otherwise untouched.
  if (s != GetText(rec, {f.offset, uint8_t(f.size)})) PutText(rec, {f.offset, uint8_t(f.size)}, s);
  return {};
}

std::string StoreNumber(const SetupField& f, const std::string& typed, std::span<uint8_t> rec) {
  int64_t n = 0;
  // The range is checked first, then atLeast. For MaxMsgLength, 0 passes, but 1 up to
  // kMinMessageLength minus 1 is refused.
  if (!ReadWhole(typed, n) || n < f.low || n > f.high)
    return f.name + " is a whole number from " + std::to_string(f.low) + " to " + std::to_string(f.high);
  if (n > 0 && n < f.atLeast) return f.name + " is 0 (no limit) or at least " + std::to_string(f.atLeast);
  // The ranges of the lists fit the field widths; the 4-byte fields stop at INT32_MAX, so int32_t
  // keeps the value.
  if (f.size == 1) PutByte(rec, f.offset, uint8_t(n));
  else if (f.size == 2) PutWord(rec, f.offset, uint16_t(n));
  else PutLong(rec, f.offset, int32_t(n));
  return {};
}

std::string StoreToggle(const SetupField& f, const std::string& typed, std::span<uint8_t> rec) {
  const std::vector<ToggleWord> words = ToggleWords(f.options);
  // Words must match exactly, including case; the first matching word's value is stored.
  for (const ToggleWord& w : words)
    if (w.word == typed) return PutByte(rec, f.offset, w.value), std::string();
  return f.name + " is one of: " + OneOf(words);
}

std::string StoreAddress(const SetupField& f, const std::string& typed, std::span<uint8_t> rec) {
  // FtnAddressProblem checks the text first. The stored address is then compared in its string
  // form and rewritten only when it differs.
  const std::string why = FtnAddressProblem(f.name, typed);
  if (!why.empty()) return why;
  const FtnAddress a = FtnStrToAddr(typed);
  if (FtnAddrToStr(a) != FtnAddrToStr(GetAddress(rec, f.offset))) PutAddress(rec, f.offset, a);
  return {};
}

std::string StoreGroups(const SetupField& f, const std::vector<std::string>& values, std::span<uint8_t> rec) {
  GroupSet set = 0;
  // Letters may arrive as one value such as "ABC" or as several; duplicates are harmless, and no
  // values store an empty set.
  for (const std::string& v : values)
    for (char c : v) {
      if (c < 'A' || c > 'Z') return f.name + " takes group letters A to Z";
      GroupSetAdd(set, c);
    }
  // The whole dword is replaced, so bits outside the letters are cleared.
  PutDword(rec, f.offset, set);
  return {};
}

std::string StoreAka(const SetupField& f, const std::string& typed, std::span<uint8_t> rec, const ConfigRecord& config) {
  int64_t n = 0;
  // "auto" is accepted only where the field allows it (low 0).
  if (f.low == 0 && typed == "auto") return PutByte(rec, f.offset, 0), std::string();
  // The number must name an AKA that AkaOffered reports for the configuration being loaded.
  if (!ReadWhole(typed, n) || n < 1 || n > kAkaSetAkas || !AkaOffered(config, int(n)))
    return f.name + " is the number of a configured AKA" + (f.low == 0 ? " or auto" : "");
  PutByte(rec, f.offset, uint8_t(n));
  return {};
}

std::string StoreAkaSet(const SetupField& f, const std::vector<std::string>& values, std::span<uint8_t> rec,
                        const ConfigRecord& config) {
  // The set is built fresh and copied over the stored bytes, so AKAs left out are removed.
  AkaSet set{};
  for (const std::string& v : values) {
    int64_t n = 0;
    if (!ReadWhole(v, n) || n < 1 || n > kAkaSetAkas || !AkaOffered(config, int(n)))
      return f.name + " takes numbers of configured AKAs";
    AkaSetAdd(set, int(n));
  }
  for (size_t i = 0; i < set.size(); ++i) rec[f.offset + i] = set[i];
  return {};
}

std::string StoreChars(const SetupField& f, const std::string& typed, std::span<uint8_t> rec) {
  // Exactly f.size characters are required, each from blank to ~.
  if (typed.size() != f.size) return f.name + " is " + std::to_string(f.size) + " characters";
  for (size_t i = 0; i < typed.size(); ++i) {
    const uint8_t c = uint8_t(typed[i]);
    if (c < ' ' || c > '~') return f.name + " takes the characters from blank to ~";
    // A 1-character field (NameSeparator) stores the converted value; longer fields store the
    // character itself.
    rec[f.offset + i] = f.size == 1 ? NameSeparatorOf(char(c)) : c;
  }
  return {};
}

std::string StoreOne(const SetupField& f, const std::string& typed, std::span<uint8_t> rec, const ConfigRecord& config) {
  switch (f.kind) {
    case V::Text: return StoreText(f, typed, rec);
    case V::Number: return StoreNumber(f, typed, rec);
    case V::Toggle: return StoreToggle(f, typed, rec);
    case V::Address: return StoreAddress(f, typed, rec);
    case V::Letter:
      if (typed.size() != 1 || typed[0] < 'A' || typed[0] > 'Z') return f.name + " is a letter from A to Z";
      // Stores the rules base plus the index: MailGrade with 'C' stores 'C', and a forward's Group
      // with 'C' stores 2.
      return PutByte(rec, f.offset, uint8_t(f.rules + typed[0] - 'A')), std::string();
    case V::Aka: return StoreAka(f, typed, rec, config);
    case V::Chars: return StoreChars(f, typed, rec);
    // Groups and AkaSet never reach this switch, because SetupStore handles them first.
    default: return {};
  }
}

}  // namespace

// For example, "msg=1|squish|jam" yields msg 1, squish 2 and jam 3. The loop runs while at is no
// more than the size, so an empty option string yields one empty word with value 0, and a trailing
// "|" adds an empty word.
std::vector<ToggleWord> ToggleWords(const std::string& options) {
  std::vector<ToggleWord> words;
  uint8_t next = 0;
  for (size_t at = 0; at <= options.size();) {
    const size_t bar = std::min(options.find('|', at), options.size());
    std::string word = options.substr(at, bar - at);
    if (const size_t eq = word.find('='); eq != std::string::npos) {
      next = uint8_t(std::stoi(word.substr(eq + 1)));
      word.resize(eq);
    }
    words.push_back({word, next++});
    at = bar + 1;
  }
  return words;
}

uint32_t SetupFieldWidth(const SetupField& f) {
  switch (f.kind) {
    // A text field's width is one byte more than its maximum length; the group set is the 4 bytes
    // written by PutDword.
    case V::Text: return f.size + 1;
    case V::Number:
    case V::Chars: return f.size;
    case V::Address: return FtnAddress::kSize;
    case V::Groups: return 4;
    case V::AkaSet: return AkaSet{}.size();
    default: return 1;
  }
}

bool AkaOffered(const ConfigRecord& config, int aka) {
  // When every configured AKA is "0", only AKA 1 counts as offered; otherwise exactly the AKAs
  // with a nonzero address are offered.
  bool any = false;
  for (int k = 1; k <= kAkaSetAkas; ++k) any = any || FtnAddrToStr(GetAddress(config.Span(), cfg::FidoAka(k))) != "0";
  return any ? FtnAddrToStr(GetAddress(config.Span(), cfg::FidoAka(aka))) != "0" : aka == 1;
}

const std::vector<SetupField>& ConfigSetupFields() {
  static const std::vector<SetupField> v = BuildConfig();
  return v;
}
const std::vector<SetupField>& AreaSetupFields() {
  static const std::vector<SetupField> v = BuildArea();
  return v;
}
const std::vector<SetupField>& UserSetupFields(uint8_t type) {
  // Types above 3 share the list of type 3; all four lists are built on the first call.
  static const std::vector<SetupField> v[4] = {BuildUser(0), BuildUser(1), BuildUser(2), BuildUser(3)};
  return v[std::min<uint8_t>(type, 3)];
}
const std::vector<SetupField>& ListSetupFields() {
  using namespace list;
  static const std::vector<SetupField> v = {
      Txt("Description", Description), Txt("WelcomeFile", WelcomeFile), Tog("PrivateList", PrivateList, kNoYes),
      Tog("OnlyKnown", OnlyKnown, kNoYes), Tog("Active", Active, kNoYes), AkaNr("ListAka", ListAka),
      Txt("AreaName", AreaName, kUpper), Tog("AreaToList", AreaToList, kNoYes), Tog("ListToArea", ListToArea, kNoYes),
      Tog("DefaultAccess", DefaultAccess, "full|receive-only|post-only")};
  return v;
}
const std::vector<SetupField>& GroupSetupFields(int group) {
  static const std::vector<SetupField> v = {Txt("Description", group::Description),
                                            AkaNr("DefaultOriginAka", group::DefaultOriginAka),
                                            Tog("ReadOnly", group::ReadOnly, kNoYes)};
  static const std::vector<SetupField> z = {v[0], v[2]};
  // The last group gets no DefaultOriginAka field.
  return group == kGroupCount ? z : v;
}

// Groups and AkaSet fields may give several strings, or none when nothing is set; all other kinds
// give exactly one.
std::vector<std::string> SetupFormat(const SetupField& f, std::span<const uint8_t> rec) {
  switch (f.kind) {
    case V::Text: return {GetText(rec, {f.offset, uint8_t(f.size)})};
    case V::Number: return {std::to_string(GetNumber(f, rec))};
    case V::Toggle: {
      const std::vector<ToggleWord> words = ToggleWords(f.options);  // the word points into them
      const char* word = WordOf(words, rec[f.offset]);
      return {word ? std::string(word) : std::to_string(rec[f.offset])};
    }
    case V::Address: return {FtnAddrToStr(GetAddress(rec, f.offset))};
    case V::Groups: {
      const uint32_t set = GetDword(rec, f.offset);
      std::string letters;
      for (int k = 0; k < kGroupCount; ++k)
        if (set & (1u << k)) letters += char('A' + k);
      std::vector<std::string> out;
      if (!letters.empty()) out.push_back(letters);
      // "+bits" marks set bits beyond the group letters; StoreGroups would refuse it on reading
      // back, since '+' is no letter.
      if (set & ~kAllGroups) out.push_back("+bits");
      return out;
    }
    case V::Letter: {
      const int k = rec[f.offset] - int(f.rules);
      // A stored value outside the letter range is shown as its number.
      return {k >= 0 && k < kGroupCount ? std::string(1, char('A' + k)) : std::to_string(rec[f.offset])};
    }
    // Shows "auto" only for fields that accept it; elsewhere 0 is shown as 0.
    case V::Aka: return {rec[f.offset] == 0 && f.low == 0 ? "auto" : std::to_string(rec[f.offset])};
    case V::AkaSet: {
      AkaSet set{};
      for (size_t i = 0; i < set.size(); ++i) set[i] = rec[f.offset + i];
      std::vector<std::string> out;
      for (int k = 1; k <= kAkaSetAkas; ++k)
        if (AkaSetTest(set, k)) out.push_back(std::to_string(k));
      return out;
    }
    // All f.size bytes are taken as they are, blanks included.
    case V::Chars: return {std::string(reinterpret_cast<const char*>(rec.data() + f.offset), f.size)};
  }
  return {};
}

std::string SetupStore(const SetupField& f, const std::vector<std::string>& values, std::span<uint8_t> rec,
                       const ConfigRecord& config) {
  // Groups and AkaSet take any number of values, including none; every other kind takes exactly
  // one.
  if (f.kind == V::Groups) return StoreGroups(f, values, rec);
  if (f.kind == V::AkaSet) return StoreAkaSet(f, values, rec, config);
  if (values.size() != 1) return f.name + " takes one value";
  return StoreOne(f, values.front(), rec, config);
}

}  // namespace korv::confedit
