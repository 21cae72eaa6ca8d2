// Byte layouts of the five database records. Each record type is its raw bytes with typed
// access at the offsets below, so bytes no field names (reserved bytes, bytes after a text's
// length) are written back exactly as they were read. FtnAddress fields (34 bytes) are read and
// written with GetAddress and PutAddress on Span().
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/ftnaddress.h"
#include "tdb/config.h"
#include "tdb/database_files.h"
#include "tdb/database_sets.h"
#include "core/bytes.h"

namespace korv {

template <uint16_t N>
using DbRecord = FixedRecord<N>;

// AREABASE.TDB: one echomail, netmail or local area.
namespace area {
inline constexpr uint32_t Deleted = 0;
inline constexpr uint32_t AreaType = 1;  // 0 echo, 1 net, 2 local
inline constexpr TextField UsenetName{2, 60};
inline constexpr TextField FidoName{63, 60};
inline constexpr TextField Comment{124, 60};
inline constexpr uint32_t Groups = 185;             // group set
inline constexpr uint32_t FirstSubscription = 189;  // record number
inline constexpr uint32_t OriginAka = 191;
inline constexpr uint32_t SeenByAkas = 192;  // AkaSet, 13 bytes
inline constexpr uint32_t Passive = 205;
inline constexpr uint32_t AllowPassive = 206;
inline constexpr uint32_t OriginChoice = 207;  // 0 custom, 1 and 2 the configured origins
inline constexpr TextField CustomOrigin{208, 61};
inline constexpr uint32_t FidoBaseType = 270;  // 0 none, 1 msg, 2 squish, 3 jam
inline constexpr TextField FidoPath{271, 79};
inline constexpr uint32_t FidoAge = 351;    // word
inline constexpr uint32_t FidoLimit = 353;  // word
inline constexpr uint32_t Moderated = 355;
inline constexpr TextField Moderator{356, 50};
inline constexpr uint32_t DecodeFiles = 407;
inline constexpr TextField FilesPath{408, 79};
static_assert(SeenByAkas + AkaSet{}.size() == Passive);
static_assert(FilesPath.offset + FilesPath.width() == kAreaBaseFile.recordSize);
}  // namespace area

class AreaRecord : public DbRecord<kAreaBaseFile.recordSize> {
 public:
  AkaSet SeenByAkas() const;
  void SetSeenByAkas(const AkaSet& set);
};

// USERBASE.TDB: one connected system of one of four types, with a part that depends on it.
enum UserType : uint8_t { kFidoUser = 0, kUucpUser = 1, kBagSupplier = 2, kSmtpInterface = 3 };

namespace user {
inline constexpr uint32_t Deleted = 0;
inline constexpr uint32_t Type = 1;
inline constexpr TextField Organization{2, 60};
inline constexpr uint32_t AllowedGroups = 63;  // group set
inline constexpr uint32_t Passive = 67;
inline constexpr TextField FixPassword{68, 20};
inline constexpr uint32_t FixSpecial = 89;
inline constexpr uint32_t CreateAreas = 90;
inline constexpr uint32_t AllowSubDomains = 91;
inline constexpr uint32_t Reserved = 92;             // 4 bytes, the gateway's
inline constexpr uint32_t FirstSubscription = 96;  // record number
inline constexpr TextField UucpName{98, 10};
inline constexpr uint32_t WorldRegistered = 109;
inline constexpr int kDomainAddresses = 6;
constexpr TextField DomainAddress(int i) { return {110 + uint32_t(i - 1) * 51, 50}; }  // 1..6
inline constexpr uint32_t Variant = 416;
static_assert(DomainAddress(kDomainAddresses + 1).offset == Variant);

namespace fido {
inline constexpr uint32_t Address = 416;  // FtnAddress
inline constexpr TextField SysopName{450, 50};
inline constexpr TextField PktPassword{501, 8};
inline constexpr uint32_t Compression = 510;
inline constexpr uint32_t MaxPktLength = 511;  // int32
inline constexpr uint32_t SendFormat = 515;    // 0 normal, 1 hold, 2 crash, 3 direct
inline constexpr uint32_t Reserved1 = 516;     // 2 bytes
inline constexpr uint32_t ExportAka = 518;     // 0 automatic
inline constexpr uint32_t DecodeFiles = 519;
inline constexpr uint32_t Reserved2 = 520;  // 56 bytes
static_assert(Address + FtnAddress::kSize == SysopName.offset);
static_assert(Reserved2 + 56 == kUserBaseFile.recordSize);
}  // namespace fido
namespace uucp {
inline constexpr uint32_t Compress = 416;  // 0 none, 1 compress, 2 gzip
inline constexpr uint32_t AddBatchHeader = 417;
}  // namespace uucp
namespace bag {
inline constexpr TextField ReturnSystem{416, 10};
inline constexpr TextField SearchPath{427, 79};
}  // namespace bag
namespace smtp {
inline constexpr TextField SmtpInPath{416, 79};
inline constexpr TextField SmtpOutPath{496, 79};
static_assert(SmtpOutPath.offset + SmtpOutPath.width() == kUserBaseFile.recordSize);
}  // namespace smtp
}  // namespace user

class UserRecord : public DbRecord<kUserBaseFile.recordSize> {};

// SUBSCRIP.TDB: one link of a subscription chain. An area's chain holds user numbers, a
// user's chain area numbers; NIL entries are empty slots.
namespace subscr {
inline constexpr uint32_t Next = 0;
inline constexpr int kEntries = 5;
constexpr uint32_t Entry(int i) { return 2 + uint32_t(i - 1) * 2; }  // i = 1..5
static_assert(Entry(kEntries + 1) == kSubscriptionFile.recordSize);
}  // namespace subscr

class SubscriptionRecord : public DbRecord<kSubscriptionFile.recordSize> {
 public:
  uint16_t Next() const { return Word(subscr::Next); }
  void SetNext(uint16_t n) { SetWord(subscr::Next, n); }
  uint16_t Entry(int i) const { return Word(subscr::Entry(i)); }
  void SetEntry(int i, uint16_t n) { SetWord(subscr::Entry(i), n); }
};

// GRPDESCR.TDB: record k describes group letter "A" + k - 1.
namespace group {
inline constexpr TextField Description{0, 30};
inline constexpr uint32_t DefaultOriginAka = 31;
inline constexpr uint32_t ReadOnly = 32;
static_assert(ReadOnly + 1 == kGroupFile.recordSize);
}  // namespace group

class GroupRecord : public DbRecord<kGroupFile.recordSize> {};

// LISTSERV.TDB: list headers, each followed through Next by a chain of member records.
enum ListKind : uint8_t { kListHeader = 0, kFidoMember = 1, kUucpMember = 2, kGatewayMember = 3 };

namespace list {
inline constexpr uint32_t Deleted = 0;
inline constexpr uint32_t Kind = 1;
inline constexpr uint32_t Next = 2;  // header: first member; member: next member
// List header.
inline constexpr uint32_t Reserved = 4;
inline constexpr TextField ListName{5, 30};
inline constexpr TextField Description{36, 40};
inline constexpr TextField WelcomeFile{77, 79};
inline constexpr uint32_t ListAka = 157;
inline constexpr uint32_t PrivateList = 158;
inline constexpr uint32_t OnlyKnown = 159;
inline constexpr uint32_t Active = 160;
inline constexpr TextField AreaName{161, 60};
inline constexpr uint32_t AreaToList = 222;
inline constexpr uint32_t ListToArea = 223;
inline constexpr uint32_t DefaultAccess = 224;  // 0 full, 1 receive-only, 2 post-only
static_assert(DefaultAccess + 1 == kListServerFile.recordSize);
// Member.
inline constexpr uint32_t Access = 4;
inline constexpr uint32_t Address = 5;  // FtnAddress: Fido member's address, gateway's AKA
inline constexpr TextField Name{39, 50};
inline constexpr TextField EmailAddress{90, 50};
inline constexpr TextField UucpAddress{5, 50};  // UUCP member: overlays the Fido fields
static_assert(Address + FtnAddress::kSize == Name.offset);
}  // namespace list

class ListRecord : public DbRecord<kListServerFile.recordSize> {
 public:
  uint16_t Next() const { return Word(list::Next); }
  void SetNext(uint16_t n) { SetWord(list::Next, n); }
};

// New records: zero bytes, then the values a new record starts with.
AreaRecord NewAreaRecord(const ConfigRecord& config);
UserRecord NewUserRecord(UserType type, const ConfigRecord& config);
ListRecord NewListHeader();
// A subscription record holding only `entry`, with Next NIL.
SubscriptionRecord NewSubscriptionRecord(uint16_t entry);
// Description padded with blanks to 30 characters, default origin AKA 1, not read-only.
GroupRecord NewGroupRecord(std::string_view description);

}  // namespace korv
