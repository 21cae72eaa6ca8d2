/*
 * Checks the sections of a setup text against the set-up as read and builds a SetupPlan of the
 * records to change, add and delete, with one readable line per change. Planner first maps the
 * names of the records in use to their numbers. Run then checks each section's shape and that no
 * record is named twice. It plans the config section before any other and the rest in text order,
 * and finally hands the collected area lines and subscriptions to SetupChecks. Every step stops at
 * the first problem, which Fail records with its line.
 */
#include "confedit/setup_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "confedit/setup_checks.h"
#include "confedit/setup_fields.h"
#include "confedit/setup_members.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

const SetupEntry* Find(const SetupSection& s, const std::string& key) {
  for (const SetupEntry& e : s.entries)
    if (e.key == key) return &e;
  return nullptr;
}

std::string Shown(const std::vector<std::string>& values) { return values.empty() ? "(none)" : SetupTokens(values); }

// Every entry a field of the record or one of the section's own keys, each field once.
std::string UnknownKey(const SetupSection& s, const std::vector<SetupField>& fields, const char* own, int& line) {
  std::set<std::string> seen;
  for (const SetupEntry& e : s.entries) {
    // line is left at the offending entry's line for the caller's Fail; Member may repeat, as each
    // one is a member.
    line = e.line;
    const bool field = std::any_of(fields.begin(), fields.end(), [&e](const SetupField& f) { return f.name == e.key; });
    if (!field && e.key != own) return "[" + s.kind + "] has no field " + e.key;
    if (e.key != "Member" && !seen.insert(e.key).second) return e.key + " is given twice";
  }
  return {};
}

// A name the text gives a new record: no control character, not empty, within the room.
std::string NameProblem(const std::string& name, size_t room, const char* what) {
  for (unsigned char c : name)
    if (c < ' ' || c == 127) return std::string(what) + " holds a control character";
  if (Trim(name).empty()) return std::string("No ") + what + " defined!";
  // The length counts the name as given, while emptiness is judged after trimming.
  if (name.size() > room) return std::string(what) + " is longer than " + std::to_string(room) + " characters";
  return {};
}

class Planner {
 public:
  Planner(const SetupState& s, SetupPlan& p, SetupProblem& problem) : s_(s), p_(p), problem_(problem) {
    p_.config = s_.config;
    // Record 0 is skipped in each base; with equal names, emplace keeps the lowest record number.
    for (size_t n = 1; n < s_.areas.size(); ++n)
      if (!s_.areas[n].Byte(area::Deleted)) areaNr_.emplace(s_.areas[n].Text(area::FidoName), uint16_t(n));
    for (size_t n = 1; n < s_.users.size(); ++n)
      if (!s_.users[n].Byte(user::Deleted)) userNr_.emplace(UserKey(s_.users[n]), uint16_t(n));
    // Walking downwards lets a lower record number overwrite a higher one.
    for (size_t n = s_.lists.size() - 1; n >= 1; --n)  // the first of equal names wins
      if (!s_.lists[n].Byte(list::Deleted) && s_.lists[n].Byte(list::Kind) == kListHeader)
        listNr_[TrimRight(s_.lists[n].Text(list::ListName))] = uint16_t(n);
  }

  bool Run(const std::vector<SetupSection>& sections) {
    std::map<std::string, int> named;
    for (const SetupSection& s : sections) {
      problem_.line = s.line;
      if (!KnownShape(s)) return false;
      // The key is the kind and the name as SectionKey gives it; for config it is the kind alone,
      // so a second [config] is refused too.
      const std::string key = s.kind + "\n" + (s.names.empty() ? "" : SectionKey(s));
      if (auto [it, fresh] = named.emplace(key, s.line); !fresh)
        return Fail(s.line, Who(s) + " is named twice (first on line " + std::to_string(it->second) + ")");
    }
    // The configuration is planned before every other section, so the AKA numbers other sections
    // store are checked against p_.config as the text leaves it, wherever [config] stands.
    for (const SetupSection& s : sections)
      if (s.kind == "config" && !PlanConfig(s)) return false;
    for (const SetupSection& s : sections)
      if (s.kind != "config" && !PlanSection(s)) return false;
    SetupChecks checks{s_, p_, problem_};
    // These checks run only after all sections are planned, since they take the subscriptions and
    // area lines collected from every section.
    return checks.Subscriptions(subscriptions_) && checks.UsenetNames(areaLines_) && checks.Bases(areaLines_);
  }

 private:
  // Returns false so that callers can write return Fail(...).
  bool Fail(int line, std::string text) {
    problem_ = {line, std::move(text)};
    return false;
  }
  void Change(const std::string& who, const std::string& what) { p_.changes.push_back(who + ": " + what); }
  static std::string Who(const SetupSection& s) { return s.kind + (s.names.empty() ? "" : " " + SetupToken(s.names[0])); }

  static std::string UserKey(const UserRecord& u) {
    return u.Byte(user::Type) == kFidoUser ? "fido\n" + UserName(u) : "name\n" + UserName(u);
  }
  // Users of the kinds other than fido share their names.
  static std::string SectionKey(const SetupSection& s) {
    // A fido name goes through parsing and back to text, so different spellings of one address
    // give one key; area, list and group names stay exact, and other user names lose trailing
    // blanks.
    if (s.kind == "fido") return FtnAddrToStr(FtnStrToAddr(s.names[0]));
    return s.kind == "area" || s.kind == "list" || s.kind == "group" ? s.names[0] : TrimRight(s.names[0]);
  }

  bool KnownShape(const SetupSection& s) {
    static const std::set<std::string> kinds = {"config", "group", "area", "fido", "uucp", "bag", "smtp", "list"};
    if (!kinds.count(s.kind)) return Fail(s.line, "unknown section [" + s.kind + "]");
    // config takes no name and every other kind exactly one; later steps read names[0] without
    // checking.
    if ((s.kind == "config") != s.names.empty() || s.names.size() > 1)
      return Fail(s.line, s.kind == "config" ? "[config] takes no name" : "[" + s.kind + "] takes one name");
    if (s.remove && (s.kind == "config" || s.kind == "group")) return Fail(s.line, "[" + s.kind + "] cannot be deleted");
    if (s.remove && !s.entries.empty()) return Fail(s.entries[0].line, "a record that is deleted takes no fields");
    if (s.kind == "fido") {
      const std::string why = FtnAddressProblem("Address", s.names[0]);
      if (!why.empty()) return Fail(s.line, why);
    }
    return true;
  }

  // Sets the fields of `planned` that the section asks to change; a field left out goes back to
  // its default. A value equal to the one stored is no change and is not checked again.
  bool Fields(const std::vector<SetupField>& fields, const SetupSection& s, std::span<const uint8_t> current,
              std::span<const uint8_t> defaults, std::span<uint8_t> planned, const char* own = "") {
    int line = 0;
    if (std::string why = UnknownKey(s, fields, own, line); !why.empty()) return Fail(line, why);
    for (const SetupField& f : fields) {
      const SetupEntry* e = Find(s, f.name);
      const std::vector<std::string> now = SetupFormat(f, current);
      // Example: with no entry, a current "yes" and a default "no", the default bytes are copied
      // back and "Field yes -> no" is logged; a given value equal to the current one is skipped.
      if (e ? e->values == now : SetupFormat(f, defaults) == now) continue;
      // SetupFieldWidth covers a text's length byte and whole room, so the copied default
      // overwrites the old text entirely.
      if (!e) std::copy_n(defaults.begin() + f.offset, SetupFieldWidth(f), planned.begin() + f.offset);
      else if (std::string why = SetupStore(f, e->values, planned, p_.config); !why.empty()) return Fail(e->line, why);
      const std::vector<std::string> after = SetupFormat(f, planned);
      // A change is logged only if the stored value reads back differently, since SetupStore may
      // reshape the given text, for example by upper-casing.
      if (after != now) Change(Who(s), f.name + " " + Shown(now) + " -> " + Shown(after));
    }
    return true;
  }

  bool PlanConfig(const SetupSection& s) {
    // current and planned differ here: p_.config starts as a copy of s_.config and takes the
    // changes.
    return Fields(ConfigSetupFields(), s, s_.config.Span(), DefaultConfig().Span(), p_.config.Span());
  }

  bool PlanSection(const SetupSection& s) {
    if (s.kind == "group") return PlanGroup(s);
    if (s.kind == "area") return PlanArea(s);
    if (s.kind == "list") return PlanList(s);
    // KnownShape has left only fido, uucp, bag and smtp to reach this line.
    return PlanUser(s);
  }

  bool PlanGroup(const SetupSection& s) {
    const std::string& letter = s.names[0];
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') return Fail(s.line, "a group is a letter from A to Z");
    // A gives 1 and Z gives 26, the index into s_.groups.
    const int g = letter[0] - 'A' + 1;
    GroupRecord planned = s_.groups[size_t(g)];
    if (!Fields(GroupSetupFields(g), s, s_.groups[size_t(g)].Span(), DefaultGroup(g).Span(), planned.Span())) return false;
    if (planned.bytes != s_.groups[size_t(g)].bytes) p_.groups.push_back({g, planned});
    return true;
  }

  bool PlanArea(const SetupSection& s) {
    const auto it = areaNr_.find(s.names[0]);
    if (s.remove) {
      if (it == areaNr_.end()) return Fail(s.line, "there is no area " + SetupToken(s.names[0]) + " to delete");
      p_.deletedAreas.push_back(it->second);
      return Change(Who(s), "deleted"), true;
    }
    const bool fresh = it == areaNr_.end();
    // A new area's name is upper-cased before it is checked, so a "foo" missing from the map is
    // refused as a duplicate when "FOO" exists.
    const std::string name = fresh ? UpperText(s.names[0]) : s.names[0];
    if (fresh) {
      if (std::string why = NameProblem(name, area::FidoName.max, "Area Name"); !why.empty()) return Fail(s.line, why);
      if (areaNr_.count(name)) return Fail(s.line, "Duplicate Fido Area Name!");
    }
    // New areas take the numbers after the last record and after those already planned; with
    // records 0-9 and two new areas planned, this one becomes 12.
    const uint16_t nr = fresh ? uint16_t(s_.areas.size() + p_.newAreas.size()) : it->second;
    if (fresh && nr > kMaxRecords) return Fail(s.line, "The area base is full (" + std::to_string(kMaxRecords) + " areas)");
    // A new area is built from DefaultArea for the configuration and its name, which also serves
    // as the defaults that left-out fields go back to.
    const AreaRecord current = fresh ? DefaultArea(s_.config, name) : s_.areas[nr];
    AreaRecord planned = current;
    if (fresh) Change(Who(s), "new");
    if (!Fields(AreaSetupFields(), s, current.Span(), DefaultArea(s_.config, name).Span(), planned.Span())) return false;
    // An empty Usenet name takes the Fido name, as in the form.
    if (Trim(planned.Text(area::UsenetName)).empty() && planned.Text(area::UsenetName) != current.Text(area::UsenetName))
      planned.SetText(area::UsenetName, name);
    // An existing area already in no groups may stay so; only a new area, or one the text takes
    // out of its last group, is refused.
    if (planned.Dword(area::Groups) == 0 && (fresh || current.Dword(area::Groups) != 0))
      return Fail(s.line, "Area is in NO groups!");
    if (fresh) p_.newAreas.push_back(planned);
    else if (planned.bytes != current.bytes) p_.areas.push_back({nr, planned});
    // Every area the text keeps or creates is remembered with its line for the checks at the end
    // of Run.
    areaLines_.push_back({nr, s.line});
    return true;
  }

  bool PlanUser(const SetupSection& s) {
    // The kind's index in kUserKinds is the user type: fido 0, uucp 1, bag 2, smtp 3.
    const uint8_t type = uint8_t(std::find(std::begin(kUserKinds), std::end(kUserKinds), s.kind) - std::begin(kUserKinds));
    const std::string key = (type == kFidoUser ? "fido\n" : "name\n") + SectionKey(s);
    const auto it = userNr_.find(key);
    // A name already held by a user of another type is refused rather than replaced.
    if (it != userNr_.end() && s_.users[it->second].Byte(user::Type) != type)
      return Fail(s.line, Who(s) + " is a " + UserKind(s_.users[it->second].Byte(user::Type)) + " user; a user keeps its type");
    if (s.remove) {
      if (it == userNr_.end()) return Fail(s.line, "there is no " + Who(s) + " to delete");
      p_.deletedUsers.push_back(it->second);
      return Change(Who(s), "deleted"), true;
    }
    const bool fresh = it == userNr_.end();
    const uint16_t nr = fresh ? uint16_t(s_.users.size() + p_.newUsers.size()) : it->second;
    if (fresh && nr > kMaxRecords) return Fail(s.line, "The user base is full (" + std::to_string(kMaxRecords) + " users)");
    // The name goes into current before planned is copied from it, so both the new record and the
    // comparison base hold it.
    UserRecord current = fresh ? NewUserRecord(UserType(type), s_.config) : s_.users[nr];
    if (fresh && !NewUserName(s, type, current)) return false;
    UserRecord planned = current;
    if (fresh) Change(Who(s), "new");
    if (!Fields(UserSetupFields(type), s, current.Span(), NewUserRecord(UserType(type), s_.config).Span(), planned.Span(),
                "Areas"))
      return false;
    if (fresh) p_.newUsers.push_back(planned);
    else if (planned.bytes != current.bytes) p_.users.push_back({nr, planned});
    // Find gives null when the section has no Areas entry; the subscription check receives the
    // user either way.
    subscriptions_.push_back({nr, Find(s, "Areas"), s.line, Who(s)});
    return true;
  }

  bool NewUserName(const SetupSection& s, uint8_t type, UserRecord& rec) {
    // The address was already checked in KnownShape.
    if (type == kFidoUser) return PutAddress(rec.Span(), user::fido::Address, FtnStrToAddr(s.names[0])), true;
    const std::string name = TrimRight(s.names[0]);
    if (std::string why = NameProblem(name, user::UucpName.max, "UUCP name"); !why.empty()) return Fail(s.line, why);
    rec.SetText(user::UucpName, name);
    return true;
  }

  bool PlanList(const SetupSection& s) {
    const std::string name = TrimRight(s.names[0]);
    const auto it = listNr_.find(name);
    if (s.remove) {
      if (it == listNr_.end()) return Fail(s.line, "there is no list " + SetupToken(name) + " to delete");
      p_.deletedLists.push_back(it->second);
      return Change(Who(s), "deleted"), true;
    }
    const bool fresh = it == listNr_.end();
    if (fresh) {
      // An empty name gets the form's own message before NameProblem could give its own.
      if (Trim(name).empty()) return Fail(s.line, "There is no name defined for this List!");
      if (std::string why = NameProblem(name, list::ListName.max, "List name"); !why.empty()) return Fail(s.line, why);
    }
    ListRecord current = fresh ? NewListHeader() : s_.lists[it->second];
    if (fresh) current.SetText(list::ListName, name), Change(Who(s), "new");
    ListRecord planned = current;
    if (!Fields(ListSetupFields(), s, current.Span(), NewListHeader().Span(), planned.Span(), "Member")) return false;
    std::vector<ListRecord> wanted;
    if (!Members(s, wanted)) return false;
    if (fresh) {
      for (const ListRecord& m : wanted) Change(Who(s), "Member + " + SetupTokens(MemberValues(m)));
      // A new list's members are added as they stand, with no matching.
      return p_.newLists.push_back({planned, wanted}), true;
    }
    if (planned.bytes != current.bytes) p_.lists.push_back({it->second, planned});
    PlanMembers(s, it->second, wanted);
    return true;
  }

  bool Members(const SetupSection& s, std::vector<ListRecord>& wanted) {
    for (const SetupEntry& e : s.entries) {
      if (e.key != "Member") continue;
      wanted.emplace_back();
      if (std::string why = SetupMember(e.values, wanted.back()); !why.empty()) return Fail(e.line, why);
    }
    return true;
  }

  void PlanMembers(const SetupSection& s, uint16_t listNr, const std::vector<ListRecord>& wanted) {
    std::vector<std::pair<uint16_t, ListRecord>> existing;
    // existing pairs each member's record number with its record as it is now.
    for (uint16_t m : s_.members[listNr]) existing.push_back({m, s_.lists[m]});
    const MemberMatch match = MatchMembers(existing, wanted);
    for (const auto& [nr, rec] : match.changed) {
      // The old values are read from s_.lists, so the change line shows the member before and
      // after.
      Change(Who(s), "Member " + SetupTokens(MemberValues(s_.lists[nr])) + " -> " + SetupTokens(MemberValues(rec)));
      p_.lists.push_back({nr, rec});
    }
    for (uint16_t nr : match.removed) {
      Change(Who(s), "Member - " + SetupTokens(MemberValues(s_.lists[nr])));
      p_.removedMembers.push_back({listNr, nr});
    }
    for (const ListRecord& m : match.added) {
      Change(Who(s), "Member + " + SetupTokens(MemberValues(m)));
      p_.addedMembers.push_back({listNr, m});
    }
  }

  static constexpr const char* kUserKinds[] = {"fido", "uucp", "bag", "smtp"};
  const SetupState& s_;
  SetupPlan& p_;
  SetupProblem& problem_;
  std::map<std::string, uint16_t> areaNr_, userNr_, listNr_;
  std::vector<AreaLine> areaLines_;
  std::vector<UserAreas> subscriptions_;
};

}  // namespace

bool SetupMakePlan(const std::vector<SetupSection>& sections, const SetupState& state, SetupPlan& plan,
                   SetupProblem& problem) {
  // The plan is cleared first, so nothing from an earlier call is left in it when planning stops
  // at a problem.
  plan = SetupPlan{};
  return Planner(state, plan, problem).Run(sections);
}

}  // namespace korv::confedit
