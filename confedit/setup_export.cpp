/*
 * Builds the export text from the set-up state: a first line and a comment line, a config section,
 * one section per group, then the areas, users and lists. Each section header is followed only by
 * the lines of fields whose formatted value differs from the same field formatted from a default
 * record. Users also get an Areas line naming their subscribed areas, and lists get one Member
 * line per member.
 */
#include "confedit/setup_export.h"

#include "confedit/setup_fields.h"
#include "confedit/setup_text.h"
#include "tdb/database_records.h"

namespace korv::confedit {

namespace {

// The fields whose value differs from the default record's.
std::string Fields(const std::vector<SetupField>& fields, std::span<const uint8_t> rec, std::span<const uint8_t> defaults) {
  // Values are compared as formatted text, so two byte patterns that format alike count as the
  // default and are left out.
  std::string out;
  for (const SetupField& f : fields) {
    const std::vector<std::string> value = SetupFormat(f, rec);
    if (value != SetupFormat(f, defaults)) out += SetupLine(f.name, value);
  }
  return out;
}

std::string Areas(const SetupState& s) {
  std::string out;
  // Index 0 is skipped; record numbers start at 1, as with the users and lists.
  for (size_t n = 1; n < s.areas.size(); ++n) {
    const AreaRecord& a = s.areas[n];
    if (a.Byte(area::Deleted)) continue;
    const std::string name = a.Text(area::FidoName);
    // The default area is built from the configuration and the area's own name, so which fields
    // count as changed can depend on the name.
    out += "\n" + SetupHeader("area", {name}) + Fields(AreaSetupFields(), a.Span(), DefaultArea(s.config, name).Span());
  }
  return out;
}

std::string Users(const SetupState& s) {
  std::string out;
  for (size_t n = 1; n < s.users.size(); ++n) {
    const UserRecord& u = s.users[n];
    const uint8_t type = u.Byte(user::Type);
    // Users whose type has no kind name are left out of the text.
    if (u.Byte(user::Deleted) || UserKind(type).empty()) continue;
    out += "\n" + SetupHeader(UserKind(type), {UserName(u)}) +
           Fields(UserSetupFields(type), u.Span(), NewUserRecord(UserType(type), s.config).Span());
    std::vector<std::string> names;
    // Each entry of userAreas is an area number indexing s.areas; the Areas line is omitted when
    // the user has none.
    for (uint16_t a : s.userAreas[n]) names.push_back(s.areas[a].Text(area::FidoName));
    if (!names.empty()) out += SetupLine("Areas", names);
  }
  return out;
}

std::string Lists(const SetupState& s) {
  std::string out;
  for (size_t n = 1; n < s.lists.size(); ++n) {
    const ListRecord& l = s.lists[n];
    // Only list headers become sections; their members come from s.members, whose numbers index
    // s.lists.
    if (l.Byte(list::Deleted) || l.Byte(list::Kind) != kListHeader) continue;
    out += "\n" + SetupHeader("list", {l.Text(list::ListName)}) + Fields(ListSetupFields(), l.Span(), NewListHeader().Span());
    for (uint16_t m : s.members[n]) out += SetupLine("Member", MemberValues(s.lists[m]));
  }
  return out;
}

}  // namespace

std::string SetupExportText(const SetupState& s) {
  std::string out = std::string(kSetupFirstLine) + "\n# krvconf SETUP_LOAD reads this text back; see docs/SETUP.md.\n";
  out += "\n" + SetupHeader("config", {}) + Fields(ConfigSetupFields(), s.config.Span(), DefaultConfig().Span());
  // Groups are named by letter from A: g = 1 gives "A", g = 2 gives "B".
  for (int g = 1; g <= kGroupCount; ++g)
    out += "\n" + SetupHeader("group", {std::string(1, char('A' + g - 1))}) +
           Fields(GroupSetupFields(g), s.groups[size_t(g)].Span(), DefaultGroup(g).Span());
  out += Areas(s) + Users(s) + Lists(s);
  return out + "\n" + kSetupEnd + "\n";
}

}  // namespace korv::confedit
