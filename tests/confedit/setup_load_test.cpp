// SETUP_EXPORT and SETUP_LOAD on a small system with every user type, the three member kinds and
// the three base types: an export loads back without a change, a change in the text gives the
// bytes the editor's own routines give, and a bad text names its line and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>

#include "confedit/area_delete.h"
#include "confedit/area_io.h"
#include "confedit/list_edit_chain.h"
#include "confedit/setup_apply.h"
#include "confedit/setup_export.h"
#include "confedit/setup_members.h"
#include "confedit/setup_plan.h"
#include "confedit/user_edit_subscr.h"
#include "core/filenames.h"
#include "core/text.h"
#include "tests/confedit/area_fixture.h"

namespace korv::test {
namespace {

using namespace confedit;

// The bytes of the six files.
std::string Files(const TempDir& where) {
  // Concatenates the bytes of the listed files in a fixed order, so two whole systems compare with
  // one string equality and a byte changed in any file makes them differ.
  std::string all;
  for (const char* f : {"AREABASE.TDB", "SUBSCRIP.TDB", "USERBASE.TDB", "GRPDESCR.TDB", "LISTSERV.TDB"}) all += where.Read(f);
  return all;
}

// Each test starts from the system that Build makes and from its export text in exported, which
// every later Build call replaces.
class SetupLoadTest : public AreaSystemTest {
 protected:
  // The system every test starts from, the same in any directory (paths are relative).
  void Build(const TempDir& where) {
    OpenSystem(where);
    const char* names[] = {"FIDO.MSG", "FIDO.SQUISH", "FIDO.JAM", "NETMAIL.280"};
    // Four areas: FIDO.MSG and NETMAIL.280 get base type 1, FIDO.SQUISH 2 and FIDO.JAM 3. Only
    // NETMAIL.280 has area type 1, only FIDO.JAM is in groups A to C (0b111), and only the two
    // base type 1 paths end in a separator.
    for (int i = 0; i < 4; ++i) {
      AreaRecord a = NewAreaRecord(Config().record);
      a.SetText(area::FidoName, names[i]);
      a.SetText(area::UsenetName, names[i]);
      a.SetDword(area::Groups, i == 2 ? 0b111 : 0b1);
      a.SetByte(area::AreaType, i == 3 ? 1 : 0);
      a.SetByte(area::FidoBaseType, uint8_t(i == 3 ? 1 : i + 1));
      a.SetText(area::FidoPath, LowerText(names[i]) + (i == 0 || i == 3 ? "/" : ""));
      AreaAppend(a);
    }
    // The Fido user is user 1 and the uucp user is user 2, which the editor cases below rely on:
    // Connect(3, 1) and UserDelete(2).
    const uint16_t fido = AddFido("2:280/5"), uucp = AddUucp("news");
    UserRecord u;
    UserRead(fido, u);
    u.SetDword(user::AllowedGroups, 0b111);
    UserWrite(fido, u);
    // This u shadows the one above. These users give the export its [bag bagx] and [smtp smtpx]
    // sections.
    for (UserType t : {kBagSupplier, kSmtpInterface}) {
      UserRecord u = NewUserRecord(t, Config().record);
      u.SetText(user::UucpName, t == kBagSupplier ? "bagx" : "smtpx");
      UserAppend(u);
    }
    // The first argument is the area and the second the user, so the Fido user gets FIDO.MSG and
    // FIDO.SQUISH, and the uucp user gets FIDO.JAM.
    Connect(1, fido), Connect(2, fido), Connect(3, uucp);
    ListRecord header = NewListHeader();
    header.SetText(list::ListName, "friends");
    const uint16_t l = ListAppend(header);
    // Each member is given as the fields of a setup Member line; SetupMember returns an empty
    // string when it accepts them.
    for (const std::vector<std::string>& v : {std::vector<std::string>{"gateway", "a@example.org", "Gw", "2:280/100", "post-only"},
                                              {"uucp", "anna@example.org", "receive-only"}, {"fido", "2:280/5", "Anna"}}) {
      ListRecord m;
      ASSERT_EQ(SetupMember(v, m), "");
      MemberAddAtHead(l, m);
    }
    Config().record.SetText(cfg::SystemPath, "");  // the same text in every directory
    // Taken last, so the text describes the finished system.
    exported = SetupExportText(SetupReadState());
  }
  void SetUp() override {
    LogSetFileName(dir / "KORVANE.LOG");
    Build(dir);
  }
  // Plans the text; the problem's line and text when it is refused.
  bool Plan(const std::string& text, SetupPlan& plan, SetupProblem& problem) {
    // SetupRead must succeed before SetupMakePlan runs, and problem holds the complaint of
    // whichever step refused. Nothing here applies the plan, so the files are never written.
    std::vector<SetupSection> sections;
    return SetupRead(text, sections, problem) && SetupMakePlan(sections, SetupReadState(), plan, problem);
  }
  // The exported text with the first of a line replaced.
  std::string Edited(const std::string& line, const std::string& by) const {
    // Searching for the line with its newline avoids matching the start of a longer line.
    // Replacing line.size() characters keeps that newline, so "Groups = A" edited to "Groups ="
    // leaves "Groups =\n". When the line is missing, the test fails and the export comes back
    // unchanged.
    const size_t at = exported.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? exported : std::string(exported).replace(at, line.size(), by);
  }
  std::string exported;
};

TEST_F(SetupLoadTest, AnExportLoadsBackWithoutAChange) {
  SetupPlan plan;
  SetupProblem problem;
  ASSERT_TRUE(Plan(exported, plan, problem)) << problem.line << ": " << problem.text;
  // The message is built only when the check fails, so front() is called only on a non-empty list.
  EXPECT_TRUE(plan.changes.empty()) << plan.changes.front();
  EXPECT_TRUE(plan.areas.empty() && plan.users.empty() && plan.lists.empty() && plan.subscribe.empty());
  EXPECT_NE(exported.find("[smtp smtpx]"), std::string::npos);
  EXPECT_NE(exported.find("Member = gateway, a@example.org, Gw, 2:280/100, post-only"), std::string::npos);
}

// The same change made through the text and through the editor's routines on a twin system.
struct EditorCase {
  const char* name;
  std::string line, by;
  std::function<void()> editor;
  // The number of entries plan.changes must have.
  size_t changes;
  // Applied to the already edited text, when line2 is not empty.
  std::string line2 = "", by2 = "";  // a second edit of the text
};

TEST_F(SetupLoadTest, ChangesGiveTheEditorsOwnRecords) {
  const EditorCase cases[] = {
      {"one field", "[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nFidoAge = 30",
       [] {
         AreaRecord a;
         AreaRead(2, a);
         a.SetWord(area::FidoAge, 30);
         AreaWrite(2, a);
       },
       1},
      {"subscribe", "Areas = FIDO.MSG, FIDO.SQUISH", "Areas = FIDO.MSG, FIDO.SQUISH, FIDO.JAM", [] { Connect(3, 1); }, 1},
      {"unsubscribe", "Areas = FIDO.MSG, FIDO.SQUISH", "Areas = FIDO.SQUISH", [] { Disconnect(1, 1); }, 1},
      {"delete area", "[area FIDO.MSG]", "[area FIDO.MSG delete]\n[area FIDO.MSG.OLD]",
       [] {
         AreaDelete(1, nullptr);
         AreaRecord a = NewAreaRecord(Config().record);
         a.SetText(area::FidoName, "FIDO.MSG.OLD");
         a.SetText(area::UsenetName, "FIDO.MSG.OLD");
         a.SetDword(area::Groups, 1);
         a.SetByte(area::FidoBaseType, 1);
         a.SetText(area::FidoPath, DirectoryNormalise("fido.msg/"));  // the form's directory check
         AreaAppend(a);
       },
       5, "Areas = FIDO.MSG, FIDO.SQUISH", "Areas = FIDO.SQUISH"},
      {"delete user", "[uucp news]", "[uucp news delete]\n[uucp news2]",
       [] {
         UserDelete(2);
         AddUucp("news2");
       },
       2, "Areas = FIDO.JAM", ""},
      {"add member", "Member = fido, 2:280/5, Anna, full",
       "Member = fido, 2:280/5, Anna, full\nMember = uucp, bert@example.org",
       [] {
         ListRecord m;
         SetupMember({"uucp", "bert@example.org"}, m);
         MemberAddAtHead(1, m);
       },
       1},
  };
  // The twin gets the change from the editor's routines and is closed before its bytes are read.
  // mine is then built again, which also replaces exported with mine's export, and the edited text
  // is planned, applied and closed. Both directories start from the same Build, so any byte
  // difference comes from the two ways of making the change.
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir twin, mine;
    Build(twin);
    c.editor();
    DbCloseAll();
    const std::string expected = Files(twin);
    Build(mine);
    SetupPlan plan;
    SetupProblem problem;
    exported = Edited(c.line, c.by);
    if (!c.line2.empty()) exported = Edited(c.line2, c.by2);
    ASSERT_TRUE(Plan(exported, plan, problem)) << problem.line << ": " << problem.text;
    EXPECT_EQ(plan.changes.size(), c.changes) << (plan.changes.empty() ? "" : plan.changes.front());
    ASSERT_TRUE(SetupApply(plan, SetupReadState()));
    DbCloseAll();
    EXPECT_TRUE(Files(mine) == expected);
  }
}

TEST_F(SetupLoadTest, ABadValueIsRefusedOnItsLineOrItsSectionsLine) {
  const struct {
    std::string line, by, says;
  } cases[] = {
      {"[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nFidoAge = 65536", "FidoAge is a whole number from 0 to 65535"},
      {"Groups = A", "Groups = a", "group letters"},
      {"Groups = A", "Groups =", "Area is in NO groups!"},
      {"[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nColour = red", "has no field Colour"},
      {"[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nPassive = maybe", "Passive is one of: no, yes"},
      {"[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nOriginAka = 7", "configured AKA"},
      {"[area FIDO.SQUISH]", "[area FIDO.SQUISH]\nUsenetName = fido.jam", "New Usenet areaname already exists!"},
      {"FidoPath = fido.squish", "FidoPath = " + dir.path() + "fido.jam", "Fido path refused"},
      {"[area FIDO.SQUISH]", "[area NEW]\n[area FIDO.SQUISH]", "Area is in NO groups!"},
      {"[area FIDO.JAM]", "[area FIDO.JAM]\n[area FIDO.JAM]", "named twice"},
      {"[area FIDO.SQUISH]", "[pets dog]", "unknown section [pets]"},
      {"Areas = FIDO.MSG, FIDO.SQUISH", "Areas = FIDO.MSG, NOWHERE", "there is no area NOWHERE"},
      {"Areas = FIDO.MSG, FIDO.SQUISH", "Areas = FIDO.MSG, NETMAIL.280", "not offered"},
      {"[uucp news]", "[fido news]", "not an FTN address"},
      {"[uucp news]", "[bag news]", "keeps its type"},
      {"[uucp news]", "[uucp news]\nDomainAddresses[1] = .example.org", "must not start with a dot"},
      {"[config]", "[config]\nLineWrap = 100", "LineWrap is a whole number from 50 to 99"},
      {"[config]", "[config]\nMaxMsgLength = 10", "at least 5000"},
      {"[config]", "[config]\nFidoAkas[9] = 2:280/x", "not an FTN address"},
      {"Member = fido, 2:280/5, Anna, full", "Member = fido, 2:280/5, Anna, admin", "access is full"},
  };
  // Taken once, because no refused plan may change anything. The databases are closed before the
  // files are compared again.
  const std::string before = Files(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    SetupPlan plan;
    SetupProblem problem;
    const std::string text = Edited(c.line, c.by);
    ASSERT_FALSE(Plan(text, plan, problem));
    EXPECT_NE(problem.text.find(c.says), std::string::npos) << problem.text;
    // byLine is the 1-based line where the replacement starts.
    const auto at = text.begin() + long(text.find(c.by));
    const int byLine = int(std::count(text.begin(), at, '\n')) + 1;
    // The search for "\n[" at or before the edit finds the newline before the nearest section
    // header. Counting the newlines before it and adding 2 gives that header's line. For
    // "a\n[x]\nk=1" the search finds index 1, no newline comes before it, and 0 + 2 = 2. When by
    // itself starts with "[", sectionLine equals byLine.
    const int sectionLine = int(std::count(text.begin(), text.begin() + long(text.rfind("\n[", at - text.begin())), '\n')) + 2;
    EXPECT_GE(problem.line, std::min(sectionLine, byLine));
    // The + 1 allows the second line of a two-line replacement, so "[area FIDO.SQUISH]\nFidoAge =
    // 65536" may report the FidoAge line.
    EXPECT_LE(problem.line, byLine + 1) << problem.text;
  }
  DbCloseAll();
  EXPECT_TRUE(Files(dir) == before);
}

TEST_F(SetupLoadTest, AFieldLeftOutGoesBackToItsDefault) {
  SetupPlan plan;
  SetupProblem problem;
  // Removing the line leaves an empty line, and the plan resets FidoBaseType to its default
  // instead of keeping the stored value.
  ASSERT_TRUE(Plan(Edited("FidoBaseType = jam", ""), plan, problem)) << problem.text;
  ASSERT_EQ(plan.changes.size(), 1u);
  EXPECT_EQ(plan.changes[0], "area FIDO.JAM: FidoBaseType jam -> none");
}

}  // namespace
}  // namespace korv::test
