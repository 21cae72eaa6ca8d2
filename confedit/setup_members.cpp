/*
 * Turns the values of a Member entry into a list member record, and matches the members a text
 * names against those a list already holds. SetupMember picks the kind from the first value and
 * checks how many values follow. It then fills the record through Fields, which stores each value
 * with Text or Address and stops at the first refusal. MatchMembers makes three passes over one
 * taken flag per existing member: exact matches first, then members of the same kind and key, and
 * whatever is left untaken is removed.
 */
#include "confedit/setup_members.h"

#include "confedit/setup_fields.h"
#include "confedit/setup_state.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

struct Kind {
  const char* word;
  ListKind kind;
  size_t values;  // after the word, without the access
};
// A fido member takes an address and a name, a uucp member one address, and a gateway member an
// e-mail address, a user name and an AKA; with the word in front, a fido line therefore holds 3
// values, or 4 with its access.
constexpr Kind kKinds[] = {{"fido", kFidoMember, 2}, {"uucp", kUucpMember, 1}, {"gateway", kGatewayMember, 3}};

std::string Text(ListRecord& m, TextField f, const std::string& value, const char* what) {
  // Control characters are looked for before trimming, while the length limit counts only the
  // trimmed text.
  for (unsigned char c : value)
    if (c < ' ' || c == 127) return std::string(what) + " holds a control character";
  const std::string v = Trim(value);
  if (v.size() > f.max) return std::string(what) + " is longer than " + std::to_string(f.max) + " characters";
  m.SetText(f, v);
  return {};
}

std::string Address(ListRecord& m, const std::string& value, const char* what) {
  const std::string why = FtnAddressProblem(what, value);
  if (why.empty()) PutAddress(m.Span(), list::Address, FtnStrToAddr(value));
  return why;
}

std::string Fields(ListRecord& m, ListKind kind, const std::vector<std::string>& v) {
  switch (kind) {
    case kFidoMember: {
      const std::string why = Address(m, v[1], "Address");
      // The name is checked only once the address is good, so the first refusal is the one
      // reported.
      return why.empty() ? Text(m, list::Name, v[2], "Name") : why;
    }
    case kUucpMember: return Text(m, list::UucpAddress, v[1], "Address");
    default: {
      std::string why = Text(m, list::EmailAddress, v[1], "E-mail address");
      if (why.empty()) why = Text(m, list::Name, v[2], "Gateway user");
      return why.empty() ? Address(m, v[3], "Gateway AKA") : why;
    }
  }
}

// The same member: its kind and what it is known by.
bool SameMember(const ListRecord& a, const ListRecord& b) {
  const std::vector<std::string> x = MemberValues(a), y = MemberValues(b);
  return x[0] == y[0] && x[1] == y[1];
}

// Takes the first member of `pool` that fits and is not taken yet.
template <typename Fits>
int TakeFirst(const std::vector<std::pair<uint16_t, ListRecord>>& pool, std::vector<bool>& taken, Fits fits) {
  for (size_t i = 0; i < pool.size(); ++i)
    if (!taken[i] && fits(pool[i].second)) return taken[i] = true, int(i);
  return -1;
}

}  // namespace

std::string SetupMember(const std::vector<std::string>& values, ListRecord& m) {
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (!values.empty() && values[0] == k.word) kind = &k;
  if (!kind) return "a member is fido, uucp or gateway, then its values";
  if (values.size() != kind->values + 1 && values.size() != kind->values + 2)
    return std::string("a ") + kind->word + " member takes " + std::to_string(kind->values) + " values and its access";
  // The record is cleared first so nothing of a former member remains; with no access value given,
  // the access byte keeps the cleared record's value.
  m = ListRecord{};
  m.SetByte(list::Kind, kind->kind);
  m.SetNext(kNilRecord);
  std::string why = Fields(m, kind->kind, values);
  if (!why.empty() || values.size() == kind->values + 1) return why;
  for (const ToggleWord& w : ToggleWords(kAccessWords))
    if (w.word == values.back()) return m.SetByte(list::Access, w.value), std::string();
  return "a member's access is full, receive-only or post-only";
}

MemberMatch MatchMembers(const std::vector<std::pair<uint16_t, ListRecord>>& existing,
                         const std::vector<ListRecord>& wanted) {
  MemberMatch match;
  std::vector<bool> taken(existing.size(), false), placed(wanted.size(), false);
  // The exact pass runs before the key pass so that an exact match is not taken by an earlier
  // wanted member. Example: existing A=(2:280/1,"X") and B=(2:280/1,"Y"), wanted (2:280/1,"Z")
  // then (2:280/1,"X"). The exact pass pairs the second with A and leaves B for the first, so
  // there is one change instead of two.
  for (size_t w = 0; w < wanted.size(); ++w)
    placed[w] = TakeFirst(existing, taken, [&](const ListRecord& m) { return MemberValues(m) == MemberValues(wanted[w]); }) >= 0;
  for (size_t w = 0; w < wanted.size(); ++w) {
    if (placed[w]) continue;
    const int i = TakeFirst(existing, taken, [&](const ListRecord& m) { return SameMember(m, wanted[w]); });
    if (i < 0) {
      match.added.push_back(wanted[w]);
      continue;
    }
    ListRecord now = existing[size_t(i)].second;
    const ListRecord& want = wanted[w];
    now.SetByte(list::Access, want.Byte(list::Access));
    const uint8_t kind = now.Byte(list::Kind);
    if (kind != kUucpMember && now.Text(list::Name) != want.Text(list::Name)) now.SetText(list::Name, want.Text(list::Name));
    if (kind == kGatewayMember && MemberValues(now)[3] != MemberValues(want)[3])
      PutAddress(now.Span(), list::Address, GetAddress(want.Span(), list::Address));
    match.changed.push_back({existing[size_t(i)].first, now});
  }
  for (size_t i = 0; i < existing.size(); ++i)
    if (!taken[i]) match.removed.push_back(existing[i].first);
  return match;
}

}  // namespace korv::confedit
