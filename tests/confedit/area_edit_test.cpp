// The area form, the area list and creating areas, driven by scripted keys; every record is
// compared byte by byte with the fields a case expects to have changed.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "confedit/area_edit.h"
#include "confedit/area_edit_form.h"
#include "tdb/index.h"
#include "tests/confedit/area_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

class AreaForm : public AreaEditorTest {};

std::string AkaBytes(std::initializer_list<int> akas) {
  AkaSet s{};
  for (int k : akas) AkaSetAdd(s, k);
  return std::string(s.begin(), s.end());
}

// The form starts on "Subscribers"; each case moves from there, changes one field and leaves.
TEST_F(AreaForm, EachFieldChanged) {
  const uint16_t days = Config().record.Word(cfg::DefaultKeepDays);
  struct Case {
    const char* what;
    std::function<void(AreaForm&)> keys;
    std::vector<Change> changes;
  };
  const std::vector<Case> cases = {
      {"Fido name", [](AreaForm& t) { t.Up(5), t.Type("new.name"); }, {Txt("FidoName", area::FidoName, "NEW.NAME")}},
      {"Usenet name left empty takes the Fido name", [](AreaForm& t) { t.Up(4), t.Type(" "); },
       {Txt("UsenetName", area::UsenetName, "FIDO.TEST")}},
      {"Comment", [](AreaForm& t) { t.Up(3), t.Type("Echo of tests"); }, {Txt("Comment", area::Comment, "Echo of tests")}},
      {"Area type", [](AreaForm& t) { t.Up(2), t.Keys({kEnter}); }, {Byt("AreaType", area::AreaType, 1)}},
      {"Groups", [](AreaForm& t) { t.Up(1), t.Keys({kEnter, kIns, kEnter, kEsc}); }, {Lng("Groups", area::Groups, 3)}},
      {"Allow Passive", [](AreaForm& t) { t.Down(1), t.Keys({kEnter}); }, {Byt("AllowPassive", area::AllowPassive, 0)}},
      {"Passive", [](AreaForm& t) { t.Down(2), t.Keys({kEnter}); }, {Byt("Passive", area::Passive, 1)}},
      {"Origin: custom", [](AreaForm& t) { t.Down(3), t.Keys({kEnter, kEnter}); }, {Byt("OriginChoice", area::OriginChoice, 0)}},
      {"Custom origin", [](AreaForm& t) { t.Down(4), t.Type("Our origin"); }, {Txt("CustomOrigin", area::CustomOrigin, "Our origin")}},
      {"Origin AKA resets the SEEN-BY set", [](AreaForm& t) { t.Down(5), t.Keys({kEnter, kDown, kEnter, kEsc}); },
       {Byt("OriginAka", area::OriginAka, 2), {"SeenByAkas", area::SeenByAkas, AkaBytes({2})}}},
      {"SEEN-BY AKA added", [](AreaForm& t) { t.Down(6), t.Keys({kEnter, kIns, kEnter, kEsc}); },
       {{"SeenByAkas", area::SeenByAkas, AkaBytes({1, 2})}}},
      {"SEEN-BY AKA removed", [](AreaForm& t) { t.Down(6), t.Keys({kEnter, kDel, kEnter, kEsc}); },
       {{"SeenByAkas", area::SeenByAkas, AkaBytes({})}}},
      {"Moderated and moderator", [](AreaForm& t) { t.Down(7), t.Keys({kEnter, kDown}), t.Type("Mod Name"); },
       {Byt("Moderated", area::Moderated, 1), Txt("Moderator", area::Moderator, "Mod Name")}},
      {"Fido base", [](AreaForm& t) { t.Down(8), t.Keys({kEnter}); }, {Byt("FidoBaseType", area::FidoBaseType, 3)}},
      {"Fido path of a Squish base loses the separator", [](AreaForm& t) { t.Down(9), t.Type("/tmp/x/"); },
       {Txt("FidoPath", area::FidoPath, "/tmp/x")}},
      {"Fido age", [](AreaForm& t) { t.Down(10), t.Type("12"); }, {Wrd("FidoAge", area::FidoAge, 12)}},
      {"Fido age 99999 does not wrap", [](AreaForm& t) { t.Down(10), t.Type("99999"); }, {Wrd("FidoAge", area::FidoAge, days)}},
      {"Fido age -1", [](AreaForm& t) { t.Down(10), t.Type("-1"); }, {Wrd("FidoAge", area::FidoAge, days)}},
      {"Fido limit", [](AreaForm& t) { t.Down(11), t.Type("500"); }, {Wrd("FidoLimit", area::FidoLimit, 500)}},
      {"Decode files opens the files path", [](AreaForm& t) { t.Down(12), t.Keys({kEnter, kDown}), t.Type("/files/"); },
       {Byt("DecodeFiles", area::DecodeFiles, 1), Txt("FilesPath", area::FilesPath, "/files/")}},
  };
  for (const Case& c : cases) {
    const uint16_t nr = AddArea("FIDO.TEST");
    const std::string before = Bytes(nr);
    c.keys(*this);
    Keys({kEsc});
    AreaEdit(nr);
    EXPECT_FALSE(screen_->KeyWaiting()) << c.what << ": keys left over";
    ExpectArea(nr, before, c.changes, c.what);
    AreaRecord a;
    AreaRead(nr, a);
    a.SetByte(area::Deleted, 1);  // out of the way of the next case's name
    AreaWrite(nr, a);
  }
}

// A net area starts on "Fido name"; Down skips "In groups" to "Passive", "Add SEEN-BY" to
// "Moderator" and, without a base, every base field.
TEST_F(AreaForm, NetAreaDisablesTheEchoFields) {
  const uint16_t nr = AddArea("NET", 1, 0);
  AreaRecord a;
  AreaRead(nr, a);
  a.SetByte(area::AreaType, 1);
  AreaWrite(nr, a);
  const std::string before = Bytes(nr);
  Down(5), Type("Net origin");  // Usenet name, Comment, Area type, Origin, Custom
  Down(2), Keys({kEnter});       // Origin AKA, Fido base
  Keys({kEsc});
  AreaEdit(nr);
  ExpectArea(nr, before, {Txt("CustomOrigin", area::CustomOrigin, "Net origin"), Byt("FidoBaseType", area::FidoBaseType, 1)},
             "net area");
}

// A name another area has, an empty name: a message box and the form again.
TEST_F(AreaForm, RuleViolationsKeepTheFormOpen) {
  AddArea("OTHER");
  const uint16_t nr = AddArea("MINE");
  Up(5), Type("OTHER"), Keys({kEsc});      // taken
  Keys({kEsc});                             // closes the box
  Type("MINE"), Keys({kEsc});              // its own name again: no change
  EXPECT_FALSE(AreaEdit(nr));
  EXPECT_TRUE(Saw("New Fido areaname already exists!"));
  AreaRecord mine;
  AreaRead(nr, mine);
  EXPECT_EQ(mine.Text(area::FidoName), "MINE");

  AreaRecord other;
  AreaRead(1, other);
  other.SetText(area::UsenetName, "OTHER.NEWS");
  AreaWrite(1, other);
  Up(4), Type("other.news"), Keys({kEsc, kEsc});
  Type("MINE2"), Keys({kEsc});
  EXPECT_TRUE(AreaEdit(nr));
  EXPECT_TRUE(Saw("New Usenet areaname already exists!"));
  AreaRecord a;
  AreaRead(nr, a);
  EXPECT_EQ(a.Text(area::UsenetName), "MINE2");
}

// A path naming the netmail directory or another area's base in another spelling: a box names
// both, and the form stays open until the path is changed.
TEST_F(AreaForm, TakenBasesKeepTheFormOpen) {
  Config().record.SetByte(cfg::NetmailType, 1);
  Config().record.SetText(cfg::NetmailPath, dir / "netmail/");
  dir.Write("netmail/1.MSG", "x");
  dir.Write("echo/other.SQD", "x");
  AddArea("OTHER", 1, 2, (dir / "echo/other").c_str());
  const uint16_t nr = AddArea("MINE", 1, 1, (dir / "echo/mine/").c_str());
  Down(9), Type(dir / "netmail/."), Keys({kEsc});
  Keys({kEsc});  // closes the box
  Up(1), Keys({kEnter}), Down(1), Type(dir / "echo/./other"), Keys({kEsc});  // now Squish
  Keys({kEsc});
  Type(dir / "echo/mine2"), Keys({kEsc});
  AreaEdit(nr);
  EXPECT_TRUE(Saw("Fido path refused: its base " + (dir / "netmail/")));  // the field made it whole
  EXPECT_TRUE(Saw("is also the netmail directory " + (dir / "netmail/")));
  EXPECT_TRUE(Saw("is also the base of area OTHER"));
  AreaRecord a;
  AreaRead(nr, a);
  EXPECT_EQ(a.Text(area::FidoPath), dir / "echo/mine2");
  EXPECT_EQ(a.Byte(area::FidoBaseType), 2);
}

// Two names with one index key are two names: the second is no duplicate of the first.
TEST_F(AreaForm, NameWithTheSameKeyIsNoDuplicate) {
  ASSERT_EQ(AreaNameKey("ECHO.2151817"), AreaNameKey("ECHO.10002009"));
  AddArea("ECHO.2151817");
  const uint16_t nr = AddArea("MINE");
  Up(5), Type("ECHO.10002009"), Keys({kEsc});
  EXPECT_TRUE(AreaEdit(nr));
  EXPECT_FALSE(Saw("already exists"));
  AreaRecord a;
  AreaRead(nr, a);
  EXPECT_EQ(a.Text(area::FidoName), "ECHO.10002009");
}

TEST_F(AreaForm, CreateSavesWithTheDefaults) {
  Chars("new.echo"), Keys({kEnter, kEsc, kEnter});  // typed on Fido name, Esc, "Yes"
  const uint16_t nr = AreaCreate(GroupSet{1} << 2);  // group C
  ASSERT_EQ(nr, 1);
  AreaRecord expected = NewAreaRecord(Config().record);
  expected.SetText(area::FidoName, "NEW.ECHO");
  expected.SetText(area::UsenetName, "NEW.ECHO");
  expected.SetDword(area::Groups, 4);
  EXPECT_EQ(Bytes(nr), std::string(expected.Span().begin(), expected.Span().end()));
}

TEST_F(AreaForm, CreateRefusals) {
  AddArea("TAKEN");
  Type("TAKEN"), Keys({kEsc, kEnter});  // "Yes": duplicate
  Keys({kEsc});                         // the box
  Type("FREE"), Keys({kEsc, kEnter});
  EXPECT_EQ(AreaCreate(1), 2);
  EXPECT_TRUE(Saw("Duplicate Fido Area Name!"));

  Type("DROPPED"), Keys({kEsc, kDown, kEnter});  // "No"
  EXPECT_EQ(AreaCreate(1), 0);
  ASSERT_EQ(AreaCount(), 3u);
  AreaRecord a;
  AreaRead(3, a);
  EXPECT_EQ(a.Byte(area::Deleted), 1) << "a dropped new area stays a deleted record";
}

TEST_F(AreaForm, SubscribersBothChains) {
  const uint16_t fido = AddFido("2:280/5");
  const uint16_t uucp = AddUucp("site");
  const uint16_t outsider = AddFido("2:280/6");  // allowed only in group B
  for (uint16_t n : {fido, uucp, outsider}) {
    UserRecord u;
    UserRead(n, u);
    u.SetDword(user::AllowedGroups, n == outsider ? 2 : kAllGroups);
    UserWrite(n, u);
  }
  const uint16_t nr = AddArea("SUBS");
  Keys({kEnter, kIns, kF6, kEnter, kEnter, kEsc, kEsc});  // tag all others (empty argument) and subscribe
  AreaEdit(nr);
  AreaRecord a;
  AreaRead(nr, a);
  EXPECT_EQ(Links(a), " 2:280/5 site");
  UserRecord u;
  UserRead(fido, u);
  EXPECT_TRUE(ChainContains(u, nr));
  EXPECT_TRUE(Saw("2:280/5 (") && Saw("site ("));
  EXPECT_FALSE(Saw("2:280/6")) << "a user not allowed in the area's groups is not offered";

  Keys({kEnter, kDel, kEnter, kEsc, kEsc});  // unsubscribe the current (first by text)
  AreaEdit(nr);
  AreaRead(nr, a);
  EXPECT_EQ(Links(a), " site");
  UserRead(fido, u);
  EXPECT_FALSE(ChainContains(u, nr));
  UserRead(uucp, u);
  EXPECT_TRUE(ChainContains(u, nr));
}

class AreaListTest : public AreaEditorTest {};

// An area in groups A and C is listed for C; moved to B it leaves the list of A and C.
TEST_F(AreaListTest, ListAndMoveToGroup) {
  AddArea("AC.AREA", 1 | 4);
  AddArea("B.AREA", 2);
  AddArea("C.AREA", 4);
  Down(2), Keys({kEnter});                        // group C
  Keys({kF5});                                    // tag AC.AREA (sorted first)
  Keys({kEnter, kDown, kEnter});                  // move to group B
  Keys({kEsc, kEsc});
  AreaEditorRun();
  EXPECT_TRUE(Saw("Configured Areas for group(s) C"));
  EXPECT_TRUE(Saw("AC.AREA"));
  EXPECT_FALSE(Saw("B.AREA ")) << "B.AREA is not in group C";
  AreaRecord a;
  AreaRead(1, a);
  EXPECT_EQ(a.Dword(area::Groups), 2u);
  EXPECT_EQ(screen_->Shown().Text(1, 1, 1).size(), 1u);
}

TEST_F(AreaListTest, EmptyGroupShowsTheInformationRow) {
  Keys({kEnter, kDel, kEnter, kEsc, kEsc});  // Del and Enter on the row do nothing
  AreaEditorRun();
  EXPECT_TRUE(Saw("<no areas configured>"));
  EXPECT_EQ(AreaCount(), 0u);
}

TEST_F(AreaListTest, CreateFromTheListAndDeleteIt) {
  Keys({kEnter, kIns});
  Type("LISTED"), Keys({kEsc, kEnter});  // saved
  Keys({kDel, kEnter, kDown, kEnter});    // "Delete this area?" Yes, files: No
  Keys({kEsc, kEsc});
  AreaEditorRun();
  ASSERT_EQ(AreaCount(), 1u);
  AreaRecord a;
  AreaRead(1, a);
  EXPECT_EQ(a.Text(area::FidoName), "LISTED");
  EXPECT_EQ(a.Byte(area::Deleted), 1);
  EXPECT_TRUE(Saw("Delete this area? LISTED"));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

using namespace test;
using namespace confedit;

// Area bases at the record number limit, written whole: count records, all deleted but those given.
class FullAreaBase : public AreaEditorTest {
 protected:
  void Write(uint32_t count, const std::vector<std::pair<uint32_t, std::string>>& inUse) {
    DbCloseAll();
    std::string header = dir.Read("AREABASE.TDB").substr(0, kRecHeaderSize);
    header.resize(kRecHeaderSize, '\0');  // a new file may end before its spare byte
    AreaRecord blank = NewAreaRecord(Config().record);
    blank.SetByte(area::Deleted, 1);
    blank.SetDword(area::Groups, 1);
    std::string file = header;
    file.reserve(26 + size_t(count) * kAreaBaseFile.recordSize);
    for (uint32_t n = 1; n <= count; ++n) {
      AreaRecord a = blank;
      for (const auto& [nr, name] : inUse)
        if (nr == n) a.SetByte(area::Deleted, 0), a.SetText(area::FidoName, name), a.SetText(area::UsenetName, name);
      file.append(a.Span().begin(), a.Span().end());
    }
    dir.Write("AREABASE.TDB", file);
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  }
};

// Keys from 65000 on are information rows: areas with such numbers are listed and edited all the same.
TEST_F(FullAreaBase, AreasNumberedFrom65000AreListedAndEdited) {
  Write(65010, {{5, "A.LOW"}, {64999, "B.EDGE"}, {65000, "C.INFO.KEY"}, {65005, "D.HIGH"}});
  Keys({kEnter, KeyPress{key::kCtrlEnd, 0}, kEnter});  // group A, the last area, edit
  Up(5), Type("D.HIGHER"), Keys({kEsc});
  Keys({kUp, kEnter, kUp, kUp, kUp, kUp, kUp}), Type("C.RENAMED"), Keys({kEsc});
  AreaEditorRun();
  EXPECT_TRUE(Saw("A.LOW") && Saw("B.EDGE"));
  AreaRecord a;
  AreaRead(65005, a);
  EXPECT_EQ(a.Text(area::FidoName), "D.HIGHER");
  AreaRead(65000, a);
  EXPECT_EQ(a.Text(area::FidoName), "C.RENAMED");
}

TEST_F(FullAreaBase, NoAreaIsCreatedBeyondTheLimit) {
  Write(kMaxRecords, {});
  EXPECT_EQ(AreaCreate(1), 0);
  EXPECT_TRUE(Saw("The area base is full (65534 areas); no area was created"));
  EXPECT_EQ(AreaCount(), kMaxRecords);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// Every help topic the area editor and its global changes name is in the help source.
TEST(AreaEditorHelp, EveryTopicIsWritten) {
  std::ifstream in(KORV_HELP_SOURCE);
  const std::string source(std::istreambuf_iterator<char>(in), {});
  std::vector<int> topics = {911, 1100, 1101, 1304, 1305};
  for (int t = 1111; t <= 1128; ++t) topics.push_back(t);
  for (int t = 1130; t <= 1137; ++t) topics.push_back(t);
  for (int t = 4200; t <= 4209; ++t) topics.push_back(t);
  for (int t : topics)
    EXPECT_TRUE(std::regex_search(source, std::regex("\n\\.topic " + std::to_string(t) + "[ \n]"))) << "topic " << t;
}

}  // namespace
}  // namespace korv
