/*
 * Runs the subscriber list of one mailing list. Fill walks the member chain from the list's header
 * record and lists each member that is not deleted under a key; Run then sends Enter, Del and Ins
 * to editing, removing and adding. keys_ maps member numbers to list keys and keyOf_ maps them
 * back, so a line can be rebuilt after its record changes. Every change goes to the database first
 * (ListWrite, MemberUnlink, MemberAddAtHead, MembersSetAccess), and only then is the line updated.
 * MemberLine builds each line from the member's kind, its addresses and its access byte.
 */
#include "confedit/list_edit_members.h"

#include <optional>
#include <utility>
#include <vector>

#include "confedit/area_edit_keys.h"
#include "confedit/list_edit_chain.h"
#include "confedit/list_edit_import.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist_choice.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

// Returns MenuRun's result unchanged, so callers compare it with kMenuFirst and the entries that
// follow it. A topic of 0 sets no help.
int AskMenu(int column, int row, std::string_view title, uint16_t topic, std::initializer_list<const char*> entries) {
  MenuCreate(column, row, title);
  if (topic) MenuHelpSet(topic);
  for (const char* e : entries) MenuAdd(e);
  MenuOpen();
  const int choice = MenuRun();
  MenuClose();
  return choice;
}

// Maps the first three entries of the "User Type" menu in order. Any other result, including the
// two import entries, gives nullopt.
std::optional<ListKind> NewMemberKind(int choice) {
  switch (choice) {
    case kMenuFirst: return kFidoMember;
    case kMenuFirst + 1: return kUucpMember;
    case kMenuFirst + 2: return kGatewayMember;
    default: return std::nullopt;
  }
}

// A new member has the list's default access and no successor. Fido and gateway members start with
// address "0", and a gateway member starts with the name "UUCP", which its form shows as the
// gateway user.
ListRecord NewMember(ListKind kind, uint8_t access) {
  ListRecord m;
  m.SetByte(list::Kind, kind);
  m.SetByte(list::Access, access);
  m.SetNext(kNilRecord);
  if (kind != kUucpMember) PutAddress(m.Span(), list::Address, FtnStrToAddr("0"));
  if (kind == kGatewayMember) m.SetText(list::Name, "UUCP");
  return m;
}

class Members {
 public:
  explicit Members(uint16_t headerNr) : headerNr_(headerNr) {}
  void Fill();
  void Run();

 private:
  ListRecord Header() const {
    ListRecord h;
    ListRead(headerNr_, h);
    return h;
  }
  void Show(uint16_t nr, bool added);
  void Edit(uint16_t key);
  void ChangeAllAccess();
  void Remove(uint16_t current);
  void Insert();
  void Create(ListKind kind);
  void Import(ListKind kind);

  uint16_t headerNr_;
  AreaKeyMap keys_;  // member numbers from 65000 on are listed under spare keys
  // Indexed directly by member number; 65536 entries cover every uint16_t. A 0 entry means the
  // member has no line in the list.
  std::vector<uint16_t> keyOf_ = std::vector<uint16_t>(65536, 0);
};

void Members::Fill() {
  const ListRecord header = Header();
  ListCreate(3, 3, 75, ScreenRows() - 4, kListTopLeft, "Users connected to " + TrimRight(header.Text(list::ListName)), 4011);
  std::vector<std::pair<std::string, uint16_t>> items;
  MemberWalk walk(header);
  ListRecord rec;
  // Deleted records stay in the chain and are skipped. A member for which Assign returns 0 gets no
  // line and keeps keyOf_ 0.
  for (uint16_t nr; walk.Step(nr, rec);) {
    if (rec.Byte(list::Deleted)) continue;
    if (const uint16_t key = keys_.Assign(nr)) keyOf_[nr] = key, items.emplace_back(MemberLine(rec), key);
  }
  ReportBrokenChain(walk);
  ListAddAll(items);
  ListSort();
}

// The member's line, new or rebuilt.
void Members::Show(uint16_t nr, bool added) {
  ListRecord rec;
  ListRead(nr, rec);
  // An existing line is only retitled. A new member first needs a key and gets no line when Assign
  // returns 0.
  if (!added) return ListTextSet(keyOf_[nr], MemberLine(rec));
  const uint16_t key = keys_.Assign(nr);
  if (key == 0) return;
  keyOf_[nr] = key;
  ListAdd(MemberLine(rec), key, kListSorted);
  ListGoto(key);
}

void Members::Edit(uint16_t key) {
  const uint16_t nr = keys_.Nr(key);
  ListRecord rec;
  // A record that cannot be read is left alone. Otherwise the form's result is written before the
  // line is redrawn.
  if (!ListRead(nr, rec)) return;
  MemberFormRun(rec);
  ListWrite(nr, rec);
  Show(nr, false);
}

// The whole list takes the access, not only the tagged members: the change is global.
void Members::ChangeAllAccess() {
  const int choice = AskMenu(40, 15, "Global Change Access", 4015,
                             {"Full access", "Receive-only", "Post-only", "Don't change anything"});
  // Only the three access entries count, and each is stored as its offset from kMenuFirst:
  // "Receive-only" is kMenuFirst + 1 and is stored as 1. "Don't change anything" or any other
  // result leaves everything as it is.
  if (choice < kMenuFirst || choice > kMenuFirst + 2) return;
  WaitBoxOpen("Changing access type, please wait...");
  MembersSetAccess(headerNr_, uint8_t(choice - kMenuFirst));
  AreaRestore();
  // The chain is walked again from a freshly read header so that each listed member's line shows
  // the new mark; members without a key are skipped.
  MemberWalk walk(Header());
  ListRecord rec;
  for (uint16_t nr; walk.Step(nr, rec);)
    if (keyOf_[nr]) ListTextSet(keyOf_[nr], MemberLine(rec));
}

void Members::Remove(uint16_t current) {
  // The question asks about all tagged users when any are tagged or when current is kListInfoKeys
  // or higher.
  const bool tagged = ListTaggedCount() > 0 || current >= kListInfoKeys;
  if (AskMenu(6, 15, tagged ? "Remove all tagged users?" : "Remove this user?", 0, {"Yes", "No"}) != kMenuFirst) return;
  std::vector<uint16_t> gone;
  // A key is removed from the list only when MemberUnlink succeeded for its member, so a member
  // that could not be unlinked keeps its line.
  for (uint16_t key : ListChosenKeys(current))
    if (MemberUnlink(headerNr_, keys_.Nr(key))) gone.push_back(key);
  ListDeleteKeys(gone);
}

void Members::Create(ListKind kind) {
  ListRecord member = NewMember(kind, Header().Byte(list::DefaultAccess));
  // The form repeats until the user saves or trashes the member. "Continue editing", or any other
  // menu result, reopens the form with what was typed.
  for (;;) {
    MemberFormRun(member);
    const int choice = AskMenu(6, 15, "Save Changes?", 0, {"Yes, create user", "Continue editing", "No, trash it"});
    if (choice == kMenuFirst + 2) return;
    if (choice == kMenuFirst) break;
  }
  const uint16_t nr = MemberAddAtHead(headerNr_, member);
  // MemberAddAtHead returns kNilRecord when the base is full; then no line is added.
  if (nr == kNilRecord) return MessageShow("The list server base is full; the user was not added");
  Show(nr, true);
}

void Members::Insert() {
  const int choice = AskMenu(6, 15, "User Type", 4016,
                             {"Add Fido user", "Add UUCP user", "Add Gateway user", "Import Fido list", "Import UUCP list"});
  if (const std::optional<ListKind> kind = NewMemberKind(choice)) return Create(*kind);
  if (choice == kMenuFirst + 3) ImportMembersDialog(headerNr_, kFidoMember);
  if (choice == kMenuFirst + 4) ImportMembersDialog(headerNr_, kUucpMember);
}

void Members::Run() {
  for (;;) {
    // Enter with any member tagged opens the global access change instead of editing. A key of
    // kListInfoKeys or higher is never edited.
    const uint16_t current = ListRunWithInfoRow("<no list users>", false, {key::kDel, key::kIns}, kListNone);
    switch (KeyCurrentCode()) {
      case key::kEnter:
        if (ListTaggedCount() > 0) ChangeAllAccess();
        else if (current < kListInfoKeys) Edit(current);
        break;
      case key::kDel: Remove(current); break;
      case key::kIns: Insert(); break;
      case key::kEsc: return;
      default: break;
    }
  }
}

std::string AccessMark(uint8_t access) {
  switch (access) {
    case 0: return " (rw)";
    case 1: return " (ro)";
    case 2: return " (wo)";
    default: return " (?" "?)";
  }
}

}  // namespace

std::string MemberLine(const ListRecord& m) {
  std::string who;
  switch (m.Byte(list::Kind)) {
    case kFidoMember: who = m.Text(list::Name) + " at " + FtnAddrToStr(GetAddress(m.Span(), list::Address)); break;
    case kUucpMember: who = m.Text(list::UucpAddress); break;
    case kGatewayMember:
      who = m.Text(list::EmailAddress) + " via " + m.Text(list::Name) + " at " + FtnAddrToStr(GetAddress(m.Span(), list::Address));
      break;
    default: break;
  }
  return who + AccessMark(m.Byte(list::Access));
}

void MembersDialog(uint16_t headerNr) {
  Members dialog(headerNr);
  dialog.Fill();
  dialog.Run();
  ListClose();
}

}  // namespace korv::confedit
