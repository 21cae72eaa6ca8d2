/*
 * Loads every record of the open databases into one SetupState and derives the names and values
 * the setup text uses for them. SetupReadState reads areas, users, groups and lists by record
 * number, then walks each live user's subscription chain and each live list header's member chain,
 * so later code can work from these vectors alone. The Default functions build the records that a
 * field missing from the text falls back to.
 */
#include "confedit/setup_state.h"

#include "confedit/setup_fields.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/database.h"
#include "tdb/database_chain.h"

namespace korv::confedit {

namespace {

// Slot n holds record n and slot 0 stays default-built, so a count of 3 gives four entries; the
// results of the read calls are not checked.
template <class Rec>
std::vector<Rec> ReadAll(uint32_t count, bool (*read)(uint32_t, Rec&)) {
  std::vector<Rec> v(count + 1);
  for (uint32_t n = 1; n <= count; ++n) read(n, v[n]);
  return v;
}

// Keeps only the first time the chain reaches each area and skips numbers past the area table and
// deleted areas, so a chain of live areas 5, 2, 5 gives 5, 2.
std::vector<uint16_t> SubscribedAreas(const UserRecord& user, const std::vector<AreaRecord>& areas) {
  std::vector<uint16_t> out;
  std::vector<bool> seen(areas.size(), false);
  ChainIterator it(user);
  for (uint16_t a; it.Next(a);)
    if (a < areas.size() && !seen[a] && areas[a].Byte(area::Deleted) == 0) seen[a] = true, out.push_back(a);
  return out;
}

std::vector<uint16_t> MembersOf(const ListRecord& header) {
  std::vector<uint16_t> out;
  MemberWalk walk(header);
  ListRecord rec;
  for (uint16_t nr; walk.Step(nr, rec);) out.push_back(nr);
  return out;
}

}  // namespace

SetupState SetupReadState() {
  SetupState s;
  s.config = Config().record;
  s.areas = ReadAll<AreaRecord>(AreaCount(), AreaRead);
  s.users = ReadAll<UserRecord>(UserCount(), UserRead);
  s.groups = ReadAll<GroupRecord>(kGroupCount, GroupRead);
  s.lists = ReadAll<ListRecord>(ListServerCount(), ListRead);
  // Deleted users, and list records that are deleted or are not headers, keep an empty vector, so
  // the indexes still line up with users and lists.
  s.userAreas.resize(s.users.size());
  for (size_t n = 1; n < s.users.size(); ++n)
    if (s.users[n].Byte(user::Deleted) == 0) s.userAreas[n] = SubscribedAreas(s.users[n], s.areas);
  s.members.resize(s.lists.size());
  for (size_t n = 1; n < s.lists.size(); ++n)
    if (s.lists[n].Byte(list::Deleted) == 0 && s.lists[n].Byte(list::Kind) == kListHeader)
      s.members[n] = MembersOf(s.lists[n]);
  return s;
}

std::string UserKind(uint8_t type) {
  static const char* kinds[] = {"fido", "uucp", "bag", "smtp"};
  return type < 4 ? kinds[type] : "";
}

std::string UserName(const UserRecord& rec) {
  if (rec.Byte(user::Type) == kFidoUser) return FtnAddrToStr(GetAddress(rec.Span(), user::fido::Address));
  return TrimRight(rec.Text(user::UucpName));
}

std::vector<std::string> MemberValues(const ListRecord& m) {
  const auto address = [&m] { return FtnAddrToStr(GetAddress(m.Span(), list::Address)); };
  std::vector<std::string> v;
  switch (m.Byte(list::Kind)) {
    case kFidoMember: v = {"fido", address(), m.Text(list::Name)}; break;
    case kUucpMember: v = {"uucp", m.Text(list::UucpAddress)}; break;
    default: v = {"gateway", m.Text(list::EmailAddress), m.Text(list::Name), address()}; break;
  }
  const std::vector<ToggleWord> words = ToggleWords(kAccessWords);
  const uint8_t access = m.Byte(list::Access);
  // An access value with no word, such as one past the end of the word list, is written as its
  // decimal number, so 7 gives "7".
  v.push_back(access < words.size() ? words[access].word : std::to_string(access));
  return v;
}

ConfigRecord DefaultConfig() {
  ConfigRecord rec;
  ConfigSetDefaults(rec);
  return rec;
}

AreaRecord DefaultArea(const ConfigRecord& config, const std::string& fidoName) {
  AreaRecord rec = NewAreaRecord(config);
  rec.SetText(area::FidoName, fidoName);
  rec.SetText(area::UsenetName, fidoName);
  return rec;
}

GroupRecord DefaultGroup(int group) {
  // Group numbers below kGroupCount get the plain placeholder description; higher numbers are
  // named as automatically created.
  return NewGroupRecord(group < kGroupCount ? "<no description>" : "Auto created Areas");
}

}  // namespace korv::confedit
