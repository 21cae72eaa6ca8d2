/*
 * Checks a setup plan against the loaded state before anything is applied. It works on a merged
 * view in which each area or user number points at the plan's record if the plan has one, and at
 * the state's record otherwise. New records are numbered after the existing ones. Subscriptions
 * turns each user's area names into numbers, and Subscribe writes the difference from the current
 * subscriptions into the plan. UsenetNames and Bases reject clashes among the areas that change.
 * The first failure fills the shared problem through Fail and returns false.
 */
#include "confedit/setup_checks.h"

#include <algorithm>
#include <map>
#include <utility>

#include "confedit/area_bases.h"
#include "tdb/config.h"

namespace korv::confedit {

namespace {

bool SameBase(const AreaRecord& a, const AreaRecord& b) {
  return a.Byte(area::FidoBaseType) == b.Byte(area::FidoBaseType) && a.Byte(area::AreaType) == b.Byte(area::AreaType) &&
         a.Text(area::FidoPath) == b.Text(area::FidoPath);
}

// The bases of the system with the configuration as it is to be: the mail bases come from it.
BaseOwners OwnersWith(const ConfigRecord& config) {
  // Swaps the plan's configuration into the global record so SystemBaseOwners reads it, then puts
  // the previous record back before returning.
  const ConfigRecord kept = std::exchange(Config().record, config);
  BaseOwners owners = SystemBaseOwners();
  Config().record = kept;
  return owners;
}

}  // namespace

SetupChecks::SetupChecks(const SetupState& s, SetupPlan& p, SetupProblem& problem)
    : s_(s), p_(p), problem_(problem) {
  // Slot 0 and deleted areas stay null, so area numbers start at 1 and a null slot means there is
  // no area.
  for (size_t n = 0; n < s.areas.size(); ++n) areas_.push_back(n && !s.areas[n].Byte(area::Deleted) ? &s.areas[n] : nullptr);
  for (const AreaRecord& a : p.newAreas) areas_.push_back(&a);
  for (const auto& [nr, rec] : p.areas) areas_[nr] = &rec;
  // This runs after the replacements, so a deleted area stays null even if the plan also changed
  // it.
  for (uint16_t nr : p.deletedAreas) areas_[nr] = nullptr;
  for (size_t n = 0; n < s.users.size(); ++n) users_.push_back(&s.users[n]);
  for (const UserRecord& u : p.newUsers) users_.push_back(&u);
  for (const auto& [nr, rec] : p.users) users_[nr] = &rec;
}

bool SetupChecks::Fail(int line, std::string text) {
  problem_ = {line, std::move(text)};
  return false;
}

const AreaRecord* SetupChecks::Area(uint16_t nr) const { return nr < areas_.size() ? areas_[nr] : nullptr; }
// Unlike Area, this does no range check, so nr must be a valid user number.
const UserRecord& SetupChecks::User(uint16_t nr) const { return *users_[nr]; }

bool SetupChecks::Subscriptions(const std::vector<UserAreas>& users) {
  std::map<std::string, uint16_t> byName;
  // emplace keeps the first, lowest number when two areas share a name.
  for (size_t n = 1; n < areas_.size(); ++n)
    if (areas_[n]) byName.emplace(areas_[n]->Text(area::FidoName), uint16_t(n));
  for (const UserAreas& u : users) {
    std::vector<uint16_t> wanted;
    // A user with no entry wants no areas, so all of that user's current subscriptions are
    // dropped.
    for (const std::string& name : u.entry ? u.entry->values : std::vector<std::string>{}) {
      const auto it = byName.find(name);
      if (it == byName.end()) return Fail(u.entry->line, "there is no area " + SetupToken(name));
      if (std::find(wanted.begin(), wanted.end(), it->second) != wanted.end())
        return Fail(u.entry->line, "area " + SetupToken(name) + " is named twice");
      wanted.push_back(it->second);
    }
    if (!Subscribe(u, wanted)) return false;
  }
  return true;
}

bool SetupChecks::Subscribe(const UserAreas& u, const std::vector<uint16_t>& wanted) {
  std::vector<uint16_t> now;
  // Current subscriptions come from the state, skipping areas that are null in the merged view. A
  // new user starts with none.
  if (u.user < s_.userAreas.size())
    for (uint16_t a : s_.userAreas[u.user])
      if (Area(a)) now.push_back(a);
  const GroupSet allowed = User(u.user).Dword(user::AllowedGroups);
  for (uint16_t a : wanted) {
    if (std::find(now.begin(), now.end(), a) != now.end()) continue;
    const AreaRecord& rec = *Area(a);
    // This check applies only to newly wanted areas. For example, area groups 0b0100 against
    // allowed 0b0011 share no bit, so the area is refused.
    if (rec.Byte(area::AreaType) == 1 || (rec.Dword(area::Groups) & allowed) == 0)
      return Fail(u.entry->line, "area " + SetupToken(rec.Text(area::FidoName)) +
                                     " is not offered to this user (a netmail area, or in none of its allowed groups)");
    p_.subscribe.push_back({a, u.user});
  }
  for (uint16_t a : now)
    if (std::find(wanted.begin(), wanted.end(), a) == wanted.end()) p_.unsubscribe.push_back({a, u.user});
  // The comparison counts order: now {3,5} against wanted {5,3} queues no subscription change but
  // still logs a change line.
  if (now == wanted) return true;
  auto names = [this](const std::vector<uint16_t>& v) {
    std::vector<std::string> out;
    for (uint16_t a : v) out.push_back(Area(a)->Text(area::FidoName));
    return out.empty() ? std::string("(none)") : SetupTokens(out);
  };
  p_.changes.push_back(u.who + ": Areas " + names(now) + " -> " + names(wanted));
  return true;
}

bool SetupChecks::UsenetNames(const std::vector<AreaLine>& areas) {
  std::map<std::string, int> count;
  for (const AreaRecord* a : areas_)
    if (a) ++count[a->Text(area::UsenetName)];
  for (const AreaLine& l : areas) {
    const AreaRecord* a = Area(l.nr);
    const bool changed = l.nr >= s_.areas.size() || s_.areas[l.nr].Text(area::UsenetName) != a->Text(area::UsenetName);
    // Only a new or changed Usenet name has to be unique; duplicates among unchanged areas pass.
    if (changed && count[a->Text(area::UsenetName)] > 1)
      return Fail(l.line, l.nr >= s_.areas.size() ? "Duplicate Usenet Area Name!" : "New Usenet areaname already exists!");
  }
  return true;
}

bool SetupChecks::Bases(const std::vector<AreaLine>& areas) {
  BaseOwners owners = OwnersWith(p_.config);
  // Existing live areas whose base goes away or changes release their old claim, so other areas
  // may take that base.
  for (size_t n = 1; n < s_.areas.size(); ++n)
    if (!s_.areas[n].Byte(area::Deleted) && (!Area(uint16_t(n)) || !SameBase(*Area(uint16_t(n)), s_.areas[n])))
      owners.Release(owners.Describe(s_.areas[n]), uint32_t(n));
  for (const AreaLine& l : areas) {
    const AreaRecord& a = *Area(l.nr);
    if (l.nr < s_.areas.size() && SameBase(a, s_.areas[l.nr])) continue;
    const std::string why = AreaBaseRefusal(owners, a, l.nr);
    if (!why.empty()) return Fail(l.line, "Fido path refused: " + why);
    // The claim makes later lines in this run get checked against this area's base.
    AreaBaseClaim(owners, a, l.nr);
  }
  return true;
}

}  // namespace korv::confedit
