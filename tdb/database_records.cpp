/*
 * Builds the starting records for new areas, users, list headers, subscription links and groups.
 * Each starts as a zeroed record with a few fields set, some of them from the configuration
 * record. It also copies an area's 13 SEEN-BY bytes between the record and an AkaSet.
 */
#include "tdb/database_records.h"

#include "tdb/recfile.h"
#include "core/text.h"

namespace korv {

AkaSet AreaRecord::SeenByAkas() const {
  AkaSet set;
  for (size_t i = 0; i < set.size(); ++i) set[i] = bytes[area::SeenByAkas + i];
  return set;
}

void AreaRecord::SetSeenByAkas(const AkaSet& set) {
  for (size_t i = 0; i < set.size(); ++i) bytes[area::SeenByAkas + i] = set[i];
}

AreaRecord NewAreaRecord(const ConfigRecord& config) {
  AreaRecord rec;
  rec.SetWord(area::FirstSubscription, kNilRecord);
  rec.SetByte(area::OriginAka, 1);
  AkaSet akas{};
  // A new area's SEEN-BY holds only AKA 1, the same AKA as its origin.
  AkaSetOnly(akas, 1);
  rec.SetSeenByAkas(akas);
  rec.SetByte(area::AllowPassive, 1);
  rec.SetByte(area::OriginChoice, 1);
  rec.SetText(area::FidoPath, config.Text(cfg::AutoCreatePath));
  rec.SetWord(area::FidoAge, config.Word(cfg::DefaultKeepDays));
  rec.SetWord(area::FidoLimit, config.Word(cfg::DefaultKeepNumber));
  return rec;
}

UserRecord NewUserRecord(UserType type, const ConfigRecord& config) {
  UserRecord rec;
  rec.SetByte(user::Type, type);
  // Only Fido users get their own default groups. Every other type, bag suppliers and SMTP
  // interfaces included, takes the UUCP default.
  uint32_t groups = type == kFidoUser ? cfg::FidoDefaultGroups : cfg::UucpDefaultGroups;
  rec.SetDword(user::AllowedGroups, static_cast<uint32_t>(config.Long(groups)));
  rec.SetWord(user::FirstSubscription, kNilRecord);
  if (type == kFidoUser) rec.SetByte(user::fido::Compression, config.Byte(cfg::DefaultArchiver));
  if (type == kUucpUser) {
    rec.SetByte(user::uucp::Compress, 1);
    rec.SetByte(user::uucp::AddBatchHeader, 1);
  }
  return rec;
}

ListRecord NewListHeader() {
  ListRecord rec;
  rec.SetByte(list::Kind, kListHeader);
  rec.SetNext(kNilRecord);
  rec.SetByte(list::ListAka, 1);
  rec.SetByte(list::Active, 1);
  return rec;
}

SubscriptionRecord NewSubscriptionRecord(uint16_t entry) {
  SubscriptionRecord rec;
  rec.SetNext(kNilRecord);
  rec.SetEntry(1, entry);
  // Slots 2 to 5 start empty, so Add can fill them before it needs to link in another record.
  for (int i = 2; i <= subscr::kEntries; ++i) rec.SetEntry(i, kNilRecord);
  return rec;
}

GroupRecord NewGroupRecord(std::string_view description) {
  GroupRecord rec;
  rec.SetText(group::Description, FitRight(description, group::Description.max));
  rec.SetByte(group::DefaultOriginAka, 1);
  return rec;
}

}  // namespace korv
