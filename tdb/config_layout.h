// The byte layout of the configuration record (record 1 of KRVCFG.TDB).
#pragma once
#include <cstdint>

#include "core/bytes.h"

namespace korv::cfg {

// The static_assert at the end of the file checks this size: the last field, OrganizationToOrigin
// at 17996, is one byte long.
inline constexpr uint32_t kRecordSize = 17997;
// Each address takes 34 bytes. This covers the 100 AKAs, the areafix forward address and
// AdminFidoAddress, which is followed by AdminEmail at 17384 + 34 = 17418.
inline constexpr uint32_t kAddressSize = 34;
inline constexpr int kAkaCount = 100;
// This count sets both command tables. They are indexed from 0: FidoPackCommand(8) starts at 4138
// + 8*80 = 4778.
inline constexpr int kArchiverCount = 9;  // ARC ARJ LZH PAK ZIP ZOO RAR OP1 GUS
inline constexpr int kAreafixForwardCount = 50;
inline constexpr int kNewsfixForwardCount = 50;
inline constexpr int kCopyHeaderCount = 30;

// A text field takes its length plus one byte. SystemPath at 0 with length 79 leaves SysopName at
// 80, and SysopName's 50 leaves DupeChecks at 131.
inline constexpr TextField SystemPath{0, 79};
inline constexpr TextField SysopName{80, 50};
inline constexpr uint32_t DupeChecks = 131;  // word
inline constexpr uint32_t DupeChecking = 133;
inline constexpr uint32_t MaxOpenHandles = 134;
inline constexpr uint32_t CacheTdbFiles = 135;
inline constexpr TextField OversizedPath{136, 79};
inline constexpr TextField LogFileName{216, 79};
// Indexed from 1. AKA 100 starts at 296 + 99*34 = 3662 and ends at 3695, so AkaPointNet(1) falls
// at 3696, as checked below.
constexpr uint32_t FidoAka(int i) { return 296 + (i - 1) * kAddressSize; }  // i = 1..100
constexpr uint32_t AkaPointNet(int i) { return 3696 + (i - 1) * 2; }      // word, i = 1..100
constexpr uint32_t InboundSecurity(int i) { return 3896 + (i - 1); }      // i = 1..2
// The two inbound directories begin at 3898 and 3978. The second ends at 4057, which is just
// before OutboundDir.
constexpr TextField InboundDir(int i) { return {3898 + uint32_t(i - 1) * 80, 79}; }
inline constexpr TextField OutboundDir{4058, 79};
constexpr TextField FidoPackCommand(int t) { return {4138 + uint32_t(t) * 80, 79}; }  // t = 0..8
// Nine unpack commands end at 4858 + 9*80 = 5578, where MaxMsgLength, the first 4-byte number,
// starts.
constexpr TextField FidoUnpackCommand(int t) { return {4858 + uint32_t(t) * 80, 79}; }
inline constexpr uint32_t MaxMsgLength = 5578;  // int32
inline constexpr uint32_t MaxArcLength = 5582;  // int32
// A group set is 4 bytes, from 5586 up to FidoSystem at 5590. UucpDefaultGroups likewise fills
// 6051-6054.
inline constexpr uint32_t FidoDefaultGroups = 5586;  // group set
inline constexpr uint32_t FidoSystem = 5590;
inline constexpr uint32_t GatewayTo = 5591;
inline constexpr uint32_t NetmailType = 5592;
inline constexpr TextField NetmailPath{5593, 79};
inline constexpr uint32_t BadmailType = 5673;
inline constexpr TextField BadmailPath{5674, 79};
inline constexpr uint32_t DupemailType = 5754;
inline constexpr TextField DupemailPath{5755, 79};
inline constexpr uint32_t AutoCreateType = 5835;
inline constexpr TextField AutoCreatePath{5836, 79};
inline constexpr uint32_t StripSeenBy = 5916;
inline constexpr uint32_t AutoLink = 5917;
inline constexpr uint32_t ReplaceTear = 5918;
inline constexpr uint32_t DefaultKeepNumber = 5919;  // word
inline constexpr uint32_t DefaultKeepDays = 5921;    // word
inline constexpr uint32_t ArcmailNames = 5923;
inline constexpr uint32_t GatewayAka = 5924;
inline constexpr uint32_t NameSeparator = 5925;
// Two origins of 62 bytes each, at 5926 and 5988, end at 6049.
constexpr TextField Origin(int i) { return {5926 + uint32_t(i - 1) * 62, 61}; }  // i = 1..2
inline constexpr uint32_t WorldRegistered = 6050;
inline constexpr uint32_t UucpDefaultGroups = 6051;
inline constexpr TextField UucpSpoolPath{6055, 79};
inline constexpr uint32_t MaxDatLength = 6135;  // int32
inline constexpr TextField SmartHost{6139, 10};
inline constexpr TextField SystemUucpName{6150, 10};
inline constexpr TextField Backbone{6161, 50};
inline constexpr TextField Organization{6212, 60};
// Six domains of 51 bytes each, from 6273 to 6578.
constexpr TextField SystemDomain(int i) { return {6273 + uint32_t(i - 1) * 51, 50}; }  // 1..6
inline constexpr TextField UucpPackCommand{6579, 79};
inline constexpr TextField UucpUnpackCommand{6659, 79};
inline constexpr TextField GzipCommand{6739, 79};
inline constexpr TextField GunzipCommand{6819, 79};
inline constexpr uint32_t PrivateMailType = 6899;
inline constexpr TextField PrivateMailPath{6900, 79};
// Ten texts of 73 bytes end at 7709. Their ten one-byte fields follow from 7710 to 7719, right
// before the areafix table.
constexpr TextField PrivateSearchText(int i) { return {6980 + uint32_t(i - 1) * 73, 72}; }  // 1..10
constexpr uint32_t PrivateSearchField(int i) { return 7710 + (i - 1); }

// One uplink that area requests are forwarded to (111 bytes each).
inline constexpr uint32_t kAreafixForwardSize = 111;
// Fifty entries of 111 bytes, from 7720 to 13269. The afw offsets below are relative to an entry's
// start: uplink 2's password lies at 7831 + 98.
constexpr uint32_t AreafixForward(int i) { return 7720 + (i - 1) * kAreafixForwardSize; }
namespace afw {
// The 34-byte address fills offsets 0-33 of the entry.
inline constexpr uint32_t Address = 0;
inline constexpr uint32_t Unconditional = 34;
inline constexpr TextField AreaListPath{35, 50};
inline constexpr uint32_t AreaListType = 86;
inline constexpr TextField AreaManager{87, 10};
inline constexpr TextField Password{98, 10};
inline constexpr uint32_t Group = 109;
inline constexpr uint32_t AddPlus = 110;
}  // namespace afw

// One UUCP uplink for newsgroup requests (62 bytes each).
inline constexpr uint32_t kNewsfixForwardSize = 62;
// Fifty entries of 62 bytes, from 13270 to 16369. nfw offsets are added to an entry's start in the
// same way as afw offsets.
constexpr uint32_t NewsfixForward(int i) { return 13270 + (i - 1) * kNewsfixForwardSize; }
namespace nfw {
inline constexpr TextField UplinkName{0, 10};
inline constexpr TextField NewsgroupsListPath{11, 49};
inline constexpr uint32_t Group = 61;
}  // namespace nfw

// Holds one byte for each code from 128 to 255 and ends at 16497.
inline constexpr uint32_t AsciiConversion = 16370;  // 128 bytes, codes 128-255
inline constexpr uint32_t MaxSquishLength = 16498;  // int32
inline constexpr uint32_t MaxJamLength = 16502;     // int32
inline constexpr uint32_t DefaultArchiver = 16506;
inline constexpr uint32_t SmallAddresses = 16507;
inline constexpr TextField MailerRescanFile{16508, 79};
inline constexpr TextField DBridgeQueue{16588, 79};
inline constexpr TextField AreafixName{16668, 10};
inline constexpr uint32_t KillGatedNetmail = 16679;
inline constexpr TextField NewsfixName{16680, 10};
inline constexpr uint32_t UseSwapFile = 16691;
inline constexpr TextField SwapFilePath{16692, 79};
inline constexpr uint32_t SwapFileSize = 16772;
inline constexpr uint32_t Fsc35Kludges = 16773;
inline constexpr uint32_t FidoFromStyle = 16774;
inline constexpr uint32_t LogDebugAll = 16775;
// Sixteen one-byte switches, from 16776 to 16791.
constexpr uint32_t LogSwitch(int i) { return 16776 + (i - 1); }  // 1..16
inline constexpr uint32_t Reserved1 = 16792;                      // 5 bytes
// Thirty names of 16 bytes end at 17276. The thirty target bytes follow, from 17277 to 17306.
constexpr TextField CopyHeaderName(int i) { return {16797 + uint32_t(i - 1) * 16, 15}; }  // 1..30
constexpr uint32_t CopyHeaderTarget(int i) { return 17277 + (i - 1); }
inline constexpr TextField GatewayUserName{17307, 36};
inline constexpr uint32_t UndeliverableMail = 17344;
inline constexpr uint32_t BounceSmall = 17345;
inline constexpr uint32_t AdminAddressType = 17346;
inline constexpr TextField AdminFidoName{17347, 36};
inline constexpr uint32_t AdminFidoAddress = 17384;
// This field ends at 17673.
inline constexpr TextField AdminEmail{17418, 255};
inline constexpr uint32_t AdminSendLog = 17674;
inline constexpr uint32_t Reserved2 = 17675;  // 15 bytes
inline constexpr TextField TimeZone{17690, 25};
inline constexpr uint32_t AllowHeaders = 17716;
inline constexpr uint32_t MailGrade = 17717;
inline constexpr uint32_t NewsGrade = 17718;
inline constexpr uint32_t TimeSlicing = 17719;
inline constexpr uint32_t NetmailDecodeFiles = 17720;
inline constexpr TextField NetmailFilesPath{17721, 79};
inline constexpr uint32_t PrivateDecodeFiles = 17801;
inline constexpr TextField PrivateFilesPath{17802, 79};
inline constexpr uint32_t Reserved3 = 17882;  // word
inline constexpr uint32_t MinDiskFreeMb = 17884;
// This field spans 17885-17911.
inline constexpr TextField DrivesToCheck{17885, 26};
inline constexpr uint32_t LineWrap = 17912;
inline constexpr uint32_t Reserved4 = 17913;
inline constexpr uint32_t MessageIdToMsgid = 17914;
inline constexpr uint32_t UucpFilenames = 17915;
inline constexpr TextField EditorRescanFile{17916, 79};
inline constexpr uint32_t OrganizationToOrigin = 17996;

// These checks fail to compile if a table's size or start no longer meets the next field: each one
// puts the index just past a table's end against the start of what follows.
static_assert(OrganizationToOrigin + 1 == kRecordSize);
static_assert(AreafixForward(kAreafixForwardCount + 1) == NewsfixForward(1));
static_assert(NewsfixForward(kNewsfixForwardCount + 1) == AsciiConversion);
static_assert(FidoAka(kAkaCount + 1) == AkaPointNet(1));
static_assert(CopyHeaderName(kCopyHeaderCount + 1).offset == CopyHeaderTarget(1));
static_assert(PrivateSearchText(11).offset == PrivateSearchField(1));

}  // namespace korv::cfg
