// The mailing list editor: lists created, edited and removed, their members added, edited,
// changed all at once, removed and imported, with the member chains walked after each edit.
#include <gtest/gtest.h>

#include <random>

#include "confedit/list_edit.h"
#include "confedit/list_edit_chain.h"
#include "confedit/list_edit_form.h"
#include "confedit/list_edit_import.h"
#include "confedit/list_edit_members.h"
#include "confedit/user_edit_subscr.h"
#include "tdb/listindex.h"
#include "tests/confedit/user_edit_fixture.h"
#include "ui/dialogs.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

class ListEditor : public UserEditorTest {
 protected:
  static uint16_t AddList(const std::string& name, uint8_t access = 0) {
    ListRecord h = NewListHeader();
    h.SetText(list::ListName, name);
    h.SetByte(list::DefaultAccess, access);
    const uint16_t nr = ListAppend(h);
    ListIndexBuild();
    return nr;
  }
  static uint16_t AddMember(uint16_t header, const std::string& address, const std::string& name, uint8_t access = 0) {
    ListRecord m;
    m.SetByte(list::Kind, kFidoMember);
    m.SetByte(list::Access, access);
    PutAddress(m.Span(), list::Address, FtnStrToAddr(address));
    m.SetText(list::Name, name);
    return MemberAddAtHead(header, m);
  }
  // The members of a list in chain order, as their lines; the walk must not break.
  static std::vector<std::string> Members(uint16_t header) {
    ListRecord h, m;
    ListRead(header, h);
    MemberWalk walk(h);
    std::vector<std::string> lines;
    for (uint16_t nr; walk.Step(nr, m);) lines.push_back(MemberLine(m));
    EXPECT_FALSE(walk.Broken()) << "list " << header;
    return lines;
  }
  static uint8_t Deleted(uint16_t nr) {
    ListRecord r;
    ListRead(nr, r);
    return r.Byte(list::Deleted);
  }
  // Every record of a list in use is reached once from its definition; every other is deleted.
  static void ExpectListsSound(const std::string& what) {
    std::vector<int> reached(ListServerCount() + 1, 0);
    ListRecord h, m;
    for (uint32_t n = 1; n <= ListServerCount(); ++n) {
      if (!ListRead(n, h) || h.Byte(list::Kind) != kListHeader || h.Byte(list::Deleted)) continue;
      ++reached[n];
      MemberWalk walk(h);
      for (uint16_t nr; walk.Step(nr, m);) ++reached[nr];
      EXPECT_FALSE(walk.Broken()) << what << ": list " << n;
    }
    for (uint32_t n = 1; n <= ListServerCount(); ++n) {
      EXPECT_LE(reached[n], 1) << what << ": record " << n << " in two chains";
      EXPECT_EQ(reached[n] == 0, Deleted(uint16_t(n)) == 1) << what << ": record " << n;
    }
  }
};

TEST_F(ListEditor, MemberLines) {
  ListRecord m;
  m.SetByte(list::Kind, kFidoMember);
  PutAddress(m.Span(), list::Address, FtnStrToAddr("2:280/1"));
  m.SetText(list::Name, "Node Keeper");
  EXPECT_EQ(MemberLine(m), "Node Keeper at 2:280/1 (rw)");
  m.SetByte(list::Kind, kGatewayMember);
  m.SetText(list::Name, "UUCP");
  m.SetText(list::EmailAddress, "joe@example.org");
  m.SetByte(list::Access, 2);
  EXPECT_EQ(MemberLine(m), "joe@example.org via UUCP at 2:280/1 (wo)");
  m.SetByte(list::Kind, kUucpMember);
  m.SetText(list::UucpAddress, "ann@example.org");
  for (auto [access, line] : {std::pair{1, "ann@example.org (ro)"}, {7, "ann@example.org (?" "?)"}}) {
    m.SetByte(list::Access, uint8_t(access));
    EXPECT_EQ(MemberLine(m), line);
  }
}

// Ins: the form, then "Save changes?". Yes without a name shows the form again; "No, abort"
// leaves nothing behind.
TEST_F(ListEditor, CreateAndAbort) {
  Keys({kIns, kEsc, kEnter});  // Yes with no name
  Keys({kEsc});                // the message box
  Keys({kEsc, kDown, kDown, kEnter});  // No, abort
  Keys({kIns}), Type("Tech"), Keys({kEsc, kEnter});
  Keys({kEsc});
  MailingListEditorRun();
  EXPECT_TRUE(SawAnywhere("There is no name defined for this List!"));
  EXPECT_EQ(Deleted(1), 1);
  ListRecord h;
  ListRead(2, h);
  ListRecord expected = NewListHeader();
  expected.SetText(list::ListName, "Tech");
  EXPECT_TRUE(std::ranges::equal(h.Span(), expected.Span()));
  std::string name = "TECH";
  FoundList found;
  EXPECT_TRUE(ListFindByName(name, found)) << "the index is rebuilt on leaving";
  EXPECT_EQ(found.recordNr, 2);
}

TEST_F(ListEditor, The201stListIsRefused) {
  for (int i = 0; i < 200; ++i) AddList("List " + std::to_string(i));
  Keys({kIns, kEsc, kEsc});
  MailingListEditorRun();
  EXPECT_TRUE(SawAnywhere("Maximum number of mailing lists has been reached!"));
  EXPECT_EQ(ListServerCount(), 200u);
}

// From the list of lists: Enter edits (description, then "Subscribers"), Del removes a list
// and its members.
TEST_F(ListEditor, EditAndRemove) {
  const uint16_t keep = AddList("Keep"), drop = AddList("Drop");
  const uint16_t m1 = AddMember(drop, "2:280/1", "One"), m2 = AddMember(drop, "2:280/2", "Two");
  Keys({kDown, kEnter, kDown}), Type("Kept list"), Keys({kEsc});  // "Keep" sorts after "Drop"
  Keys({kUp, kDel, kDown, kEnter});                                // "No"
  Keys({kDel, kEnter, kEsc});
  MailingListEditorRun();
  ListRecord h;
  ListRead(keep, h);
  EXPECT_EQ(h.Text(list::Description), "Kept list");
  for (uint16_t nr : {drop, m1, m2}) EXPECT_EQ(Deleted(nr), 1) << nr;
  EXPECT_EQ(Deleted(keep), 0);
  ExpectListsSound("removed");
}

// The member dialog from the form: added at the head, edited, removed, changed all at once.
TEST_F(ListEditor, MembersFromTheForm) {
  const uint16_t header = AddList("Tech", 1);
  AddMember(header, "2:280/1", "One", 0);
  AddMember(header, "2:280/2", "Two", 0);
  struct Step {
    const char* what;
    std::vector<KeyPress> keys;
    std::vector<std::string> members;
  };
  auto typed = [](const std::string& s) {
    std::vector<KeyPress> k;
    for (char c : s) k.push_back({0, uint8_t(c)});
    k.push_back(kEnter);
    return k;
  };
  auto join = [](std::initializer_list<std::vector<KeyPress>> parts) {
    std::vector<KeyPress> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<Step> steps = {
      {"a Fido user added with the default access",
       join({{kEnter, kIns, kEnter}, typed("2:280/3"), {kDown}, typed("Three"), {kEsc, kEnter, kEsc, kEsc}}),
       {"Three at 2:280/3 (ro)", "Two at 2:280/2 (rw)", "One at 2:280/1 (rw)"}},
      {"trashed", join({{kEnter, kIns, kDown, kEnter}, typed("x@y"), {kEsc, kDown, kDown, kEnter, kEsc, kEsc}}),
       {"Three at 2:280/3 (ro)", "Two at 2:280/2 (rw)", "One at 2:280/1 (rw)"}},
      {"a gateway user", join({{kEnter, kIns, kDown, kDown, kEnter}, typed("ann@example.org"), {kEsc, kEnter, kEsc, kEsc}}),
       {"ann@example.org via UUCP at 0 (ro)", "Three at 2:280/3 (ro)", "Two at 2:280/2 (rw)", "One at 2:280/1 (rw)"}},
      // Sorted, the lines read One, Three, Two, ann: lower case comes last.
      {"the first line edited: its access", join({{kEnter, kEnter, kDown, kDown, kEnter, kEsc, kEsc, kEsc}}),
       {"ann@example.org via UUCP at 0 (ro)", "Three at 2:280/3 (ro)", "Two at 2:280/2 (rw)", "One at 2:280/1 (ro)"}},
      {"one tagged: every member gets full access", join({{kEnter, kF5, kEnter, kEnter, kEsc, kEsc}}),
       {"ann@example.org via UUCP at 0 (rw)", "Three at 2:280/3 (rw)", "Two at 2:280/2 (rw)", "One at 2:280/1 (rw)"}},
      {"the current line removed: the last of the chain", join({{kEnter, kDel, kEnter, kEsc, kEsc}}),
       {"ann@example.org via UUCP at 0 (rw)", "Three at 2:280/3 (rw)", "Two at 2:280/2 (rw)"}},
      {"the head and a middle member removed", join({{kEnter, kF5, kDown, kF5, kDel, kEnter, kEsc, kEsc}}),
       {"Two at 2:280/2 (rw)"}},
  };
  for (const Step& s : steps) {
    Keys(s.keys);
    ListFormRun(header, [] { return AfterForm::Save; });
    EXPECT_FALSE(screen_->KeyWaiting()) << s.what;
    EXPECT_EQ(Members(header), s.members) << s.what;
    ExpectListsSound(s.what);
  }
  EXPECT_TRUE(SawAnywhere("Users connected to Tech"));
  EXPECT_TRUE(SawAnywhere("Global Change Access"));
}

TEST_F(ListEditor, Imports) {
  const uint16_t header = AddList("Tech", 2);
  dir.Write("fido.lst", "2:280/1 Node Keeper ; the hub\r\n\t2:280/2\tSecond\tNode\n; only a comment\n\n2:280/3\n");
  dir.Write("uucp.lst", "joe@example.org\n  ann@example.org ; Ann\n");
  EXPECT_EQ(ImportMemberList(header, kFidoMember, dir / "fido.lst"), 3u);
  EXPECT_EQ(ImportMemberList(header, kUucpMember, dir / "uucp.lst"), 2u);
  EXPECT_EQ(Members(header), (std::vector<std::string>{"ann@example.org (wo)", "joe@example.org (wo)", " at 2:280/3 (wo)",
                                                       "Second Node at 2:280/2 (wo)", "Node Keeper at 2:280/1 (wo)"}));
  ExpectListsSound("imported");
  // From the dialog: a missing file is refused, Esc imports nothing.
  std::vector<KeyPress> keys{kEnter, kIns, kDown, kDown, kDown, kDown, kEnter};
  for (char c : dir / "missing.lst") keys.push_back({0, uint8_t(c)});
  for (KeyPress k : {kEnter, kEsc, kEsc, kEsc, kEsc}) keys.push_back(k);
  Keys(keys);
  ListFormRun(header, [] { return AfterForm::Save; });
  EXPECT_TRUE(SawAnywhere("File does not exist"));
  EXPECT_EQ(Members(header).size(), 5u);
}

// A member chain that runs in a circle or into another list ends every walk with the message.
TEST_F(ListEditor, BrokenChainsEnd) {
  DbSetNotifier([](std::string_view text) { MessageShow(text); });
  const uint16_t first = AddList("One"), second = AddList("Two");
  const uint16_t a = AddMember(first, "2:280/1", "A");
  const uint16_t b = AddMember(first, "2:280/2", "B");
  ListRecord m;
  ListRead(a, m);
  m.SetNext(b);  // back to B, which leads to A
  ListWrite(a, m);
  const uint16_t c = AddMember(second, "2:280/3", "C");
  ListRead(c, m);
  m.SetNext(first);  // into the other list's definition
  ListWrite(c, m);
  Keys({kEsc, kEsc, kEsc});
  MailingListDelete(first);
  MembersSetAccess(second, 1);
  EXPECT_FALSE(MemberUnlink(second, 999));
  DbSetNotifier(nullptr);
  EXPECT_TRUE(SawAnywhere("Integrity error in List Server Database!"));
  EXPECT_EQ(Deleted(first), 1);
  EXPECT_EQ(Deleted(c), 0);
}

// A generated system: users subscribed at random, lists with members; users, lists and members
// deleted in turns. Afterwards every chain passes the walks the pack makes: no user chain
// broken, no subscription one-sided or shared, no member chain broken or shared.
TEST_F(ListEditor, GeneratedSystemDeletes) {
  std::mt19937 random(11);
  std::vector<uint16_t> users, areas, lists;
  for (int i = 0; i < 30; ++i) areas.push_back(AddArea("GEN." + std::to_string(i)));
  for (int i = 0; i < 25; ++i) users.push_back(AddUser(kFidoUser, "2:282/" + std::to_string(i)));
  for (int n = 0; n < 500; ++n) Connect(areas[random() % areas.size()], users[random() % users.size()]);
  for (int i = 0; i < 12; ++i) lists.push_back(AddList("List" + std::to_string(i)));
  std::vector<std::pair<uint16_t, uint16_t>> members;  // (list, member)
  for (int n = 0; n < 120; ++n) {
    const uint16_t l = lists[random() % lists.size()];
    members.push_back({l, AddMember(l, "2:283/" + std::to_string(n), "M")});
  }
  for (int round = 0; round < 8; ++round) {
    UserDelete(users[random() % users.size()]);
    const auto [l, m] = members[random() % members.size()];
    MemberUnlink(l, m);
    if (round % 2) MailingListDelete(lists[random() % lists.size()]);
    ExpectChainsSound("round " + std::to_string(round));
    ExpectListsSound("round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace korv
