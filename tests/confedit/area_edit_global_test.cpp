// The global changes on tagged areas: each change reaches every tagged area and no byte of an
// untagged one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "confedit/area_global.h"
#include "tests/confedit/area_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

// A key with no character code, pushed like the other key constants; the origin AKA and SEEN-BY
// cases use it to jump to the last entry of a list.
constexpr KeyPress kCtrlEnd{key::kCtrlEnd, 0};
// Sent as a bare character with no key code, the way Chars pushes typed text.
constexpr KeyPress kCtrlY{0, 25};  // clears the field: the number dialogs start with the default

// Build is called once per case after SetUp, so every case starts from its own four areas rather
// than from what an earlier case changed.
class AreaGlobal : public AreaEditorTest {
 protected:
  // Two tagged areas of different kinds and two untagged ones.
  void Build() {
    // T.MSG (base type 1) ends its path in a separator and T.SQUISH (type 2) does not, which is
    // what the base type cases rely on. Three of the four paths start with "/BASES/", so the
    // search on that text also matches the untagged U.MSG.
    tagged = {AddArea("T.MSG", 1, 1, "/BASES/MSG/"), AddArea("T.SQUISH", 1, 2, "/BASES/SQ")};
    untagged = {AddArea("U.MSG", 1, 1, "/BASES/U/"), AddArea("U.JAM", 1, 3, "/OTHER/JAM")};
  }
  // Area numbers as AddArea returned them; the snapshots taken before a case follow the order
  // tagged[0], tagged[1], untagged[0], untagged[1].
  std::vector<uint16_t> tagged, untagged;
};

// The raw bytes of an AKA set holding the given AKA numbers, in the form the SeenByAkas field is
// compared in.
std::string AkaBytes(std::initializer_list<int> akas) {
  AkaSet s{};
  for (int k : akas) AkaSetAdd(s, k);
  return std::string(s.begin(), s.end());
}

TEST_F(AreaGlobal, EachChangeOnTaggedAreasOnly) {
  struct Case {
    const char* what;
    std::function<void(AreaGlobal&)> keys;
    // An empty vector means that area must keep every byte, as in the refused or cancelled cases.
    std::vector<Change> changes[2];  // for the two tagged areas
  };
  const Change net = Byt("AreaType", area::AreaType, 1);
  // Every lambda starts on the first entry of the global change menu, and Down(n) picks the entry
  // n rows below it. For example, Down(5) is the age dialog and Down(8) the directory search.
  const std::vector<Case> cases = {
      {"area type", [](AreaGlobal& t) { t.Keys({kEnter, kDown, kEnter, kEnter}); }, {{net}, {net}}},
      {"origin AKA, swapped", [](AreaGlobal& t) { t.Down(1), t.Keys({kEnter, kCtrlEnd, kEnter, kEnter, kEnter}); },
       {{Byt("OriginAka", area::OriginAka, 2), {"SeenBy", area::SeenByAkas, AkaBytes({2})}},
        {Byt("OriginAka", area::OriginAka, 2), {"SeenBy", area::SeenByAkas, AkaBytes({2})}}}},
      {"origin AKA, kept", [](AreaGlobal& t) { t.Down(1), t.Keys({kEnter, kCtrlEnd, kEnter, kDown, kEnter, kEnter}); },
       {{Byt("OriginAka", area::OriginAka, 2), {"SeenBy", area::SeenByAkas, AkaBytes({1, 2})}},
        {Byt("OriginAka", area::OriginAka, 2), {"SeenBy", area::SeenByAkas, AkaBytes({1, 2})}}}},
      {"origin AKA, back to the list", [](AreaGlobal& t) { t.Down(1), t.Keys({kEnter, kCtrlEnd, kEnter, kDown, kDown, kEnter}); }, {}},
      {"SEEN-BY list", [](AreaGlobal& t) { t.Down(2), t.Keys({kEnter, kEnter, kIns, kCtrlEnd, kEnter, kEsc, kEnter, kEnter}); },
       {{{"SeenBy", area::SeenByAkas, AkaBytes({1, 3})}}, {{"SeenBy", area::SeenByAkas, AkaBytes({1, 3})}}}},
      {"SEEN-BY list, not sure", [](AreaGlobal& t) { t.Down(2), t.Keys({kEnter, kEnter, kIns, kEnter, kEsc, kDown, kEnter}); }, {}},
      {"custom origin", [](AreaGlobal& t) { t.Down(3), t.Keys({kEnter}), t.Type("Global origin"), t.Keys({kEnter}); },
       {{Txt("CustomOrigin", area::CustomOrigin, "Global origin")}, {Txt("CustomOrigin", area::CustomOrigin, "Global origin")}}},
      {"custom origin, Esc", [](AreaGlobal& t) { t.Down(3), t.Keys({kEnter}), t.Chars("Not taken"), t.Keys({kEsc}); }, {}},
      {"default origin", [](AreaGlobal& t) { t.Down(4), t.Keys({kEnter, kEnter, kEnter}); },
       {{Byt("OriginChoice", area::OriginChoice, 0)}, {Byt("OriginChoice", area::OriginChoice, 0)}}},
      {"age", [](AreaGlobal& t) { t.Down(5), t.Keys({kEnter}), t.Type("30"), t.Keys({kEnter}); },
       {{Wrd("FidoAge", area::FidoAge, 30)}, {Wrd("FidoAge", area::FidoAge, 30)}}},
      {"age unreadable", [](AreaGlobal& t) { t.Down(5), t.Keys({kEnter, kCtrlY}), t.Type("1-2"), t.Keys({kEsc}); }, {}},
      {"age 99999 does not wrap", [](AreaGlobal& t) { t.Down(5), t.Keys({kEnter, kCtrlY}), t.Type("99999"), t.Keys({kEsc}); }, {}},
      {"limit", [](AreaGlobal& t) { t.Down(6), t.Keys({kEnter}), t.Type("900"), t.Keys({kEnter}); },
       {{Wrd("FidoLimit", area::FidoLimit, 900)}, {Wrd("FidoLimit", area::FidoLimit, 900)}}},
      {"base type Squish: a *.MSG path loses its separator", [](AreaGlobal& t) { t.Down(7), t.Keys({kEnter, kDown, kDown, kEnter, kEnter}); },
       {{Byt("FidoBaseType", area::FidoBaseType, 2), Txt("FidoPath", area::FidoPath, "/BASES/MSG")}, {}}},
      {"base type *.MSG: a Squish path gains one", [](AreaGlobal& t) { t.Down(7), t.Keys({kEnter, kDown, kEnter, kEnter}); },
       {{}, {Byt("FidoBaseType", area::FidoBaseType, 1), Txt("FidoPath", area::FidoPath, "/BASES/SQ/")}}},
      {"directories: a host path as typed",
       [](AreaGlobal& t) { t.Down(8), t.Keys({kEnter}), t.Type("/BASES/"), t.Keys({kDown}), t.Type("/new/"), t.Keys({kEsc, kEnter, kEsc}); },
       {{Txt("FidoPath", area::FidoPath, "/new/MSG/")}, {Txt("FidoPath", area::FidoPath, "/new/SQ")}}},
      {"directories: a host path of another case matches nothing",
       [](AreaGlobal& t) { t.Down(8), t.Keys({kEnter}), t.Type("/bases/"), t.Keys({kDown}), t.Type("/new/"), t.Keys({kEsc, kEsc}); }, {}},
      {"directories, answered No", [](AreaGlobal& t) { t.Down(8), t.Keys({kEnter}), t.Type("/BASES/"), t.Keys({kDown}), t.Type("/new/"), t.Keys({kEsc, kDown, kEnter}); }, {}},
      {"directories, nothing to search", [](AreaGlobal& t) { t.Down(8), t.Keys({kEnter, kDown}), t.Type("/new/"), t.Keys({kEsc, kEsc}); }, {}},
  };
  // Each case runs between its own SetUp and TearDown, so the screen and databases are reopened
  // for it. The SetUp after the loop leaves them open again for the framework's own TearDown.
  for (const Case& c : cases) {
    SetUp();
    Build();
    std::vector<std::string> before;
    // Snapshots are taken before the keys are queued, so ExpectArea can patch each one with the
    // expected changes and demand every other byte unchanged.
    for (uint16_t nr : {tagged[0], tagged[1], untagged[0], untagged[1]}) before.push_back(Bytes(nr));
    // Keys are only queued here; AreaGlobalChanges reads them from the scripted screen as its
    // dialogs ask for input.
    c.keys(*this);
    AreaGlobalChanges(tagged);
    // Keys left over mean the dialogs finished before the script expected, so the script and the
    // dialogs disagree on the path taken.
    EXPECT_FALSE(screen_->KeyWaiting()) << c.what << ": keys left over";
    ExpectArea(tagged[0], before[0], c.changes[0], c.what);
    ExpectArea(tagged[1], before[1], c.changes[1], c.what);
    // U.MSG must stay untouched even in the directory cases, although its path "/BASES/U/"
    // contains the searched text.
    ExpectArea(untagged[0], before[2], {}, c.what);
    ExpectArea(untagged[1], before[3], {}, c.what);
    TearDown();
  }
  SetUp();
}

// One fixture for all calls. Saw scans every screen read since SetUp, so each check only needs its
// message to have appeared at some key read.
TEST_F(AreaGlobal, Messages) {
  // With nothing tagged, the call refuses; no keys are queued for it.
  AreaGlobalChanges({});
  EXPECT_TRUE(Saw("To use the global option, you have to tag at least one area!"));
  Build();
  // "1-2" is not a number, so the age dialog reports an invalid entry and Esc leaves with nothing
  // changed.
  Down(5), Keys({kEnter, kCtrlY}), Type("1-2"), Keys({kEsc});
  AreaGlobalChanges(tagged);
  EXPECT_TRUE(Saw("Invalid entry !"));
  // Search and replace are both left empty before Esc.
  Down(8), Keys({kEnter, kEsc, kEsc});
  AreaGlobalChanges(tagged);
  EXPECT_TRUE(Saw("You cannot search and replace nothing!"));
  // The same keys as the case "a host path as typed": Enter answers the confirmation that counts
  // the matching tagged areas.
  Down(8), Keys({kEnter}), Type("/BASES/"), Keys({kDown}), Type("/new/"), Keys({kEsc, kEnter, kEsc});
  AreaGlobalChanges(tagged);
  EXPECT_TRUE(Saw("Change 2 of the 2 tagged areas?"));
  EXPECT_TRUE(Saw("2 areas changed"));
  // The previous call already turned the tagged paths into "/new/MSG/" and "/new/SQ", so "/BASES/"
  // no longer matches either of them.
  Down(8), Keys({kEnter}), Type("/BASES/"), Keys({kDown}), Type("/new/"), Keys({kEsc, kEsc});
  AreaGlobalChanges(tagged);
  EXPECT_TRUE(Saw("None of the 2 tagged areas would change"));
}

// A one-field dialog edits its old value as the form does: typing replaces it, an editing key
// first keeps it.
TEST_F(AreaGlobal, OneFieldDialogsReplaceTheOldValueWhenTyping) {
  Build();
  Down(6), Keys({kEnter}), Type("100"), Keys({kEnter});  // limit: 250 shown, 100 typed
  AreaGlobalChanges(tagged);
  AreaRecord a;
  AreaRead(tagged[0], a);
  EXPECT_EQ(a.Word(area::FidoLimit), 100);
  Down(6), Keys({kEnter, KeyPress{key::kEnd, 0}}), Chars("0"), Keys({kEnter, kEnter});  // 250 edited into 2500
  AreaGlobalChanges(tagged);
  AreaRead(tagged[0], a);
  EXPECT_EQ(a.Word(area::FidoLimit), 2500);
}

// "None" with files: the old base's files of the type-change set go; a stored type 4 names no
// files at all.
TEST_F(AreaGlobal, BaseTypeNoneDeletesTheOldFiles) {
  // Each file holds one byte; only the names matter. "B.JHR.keep" and "B.SQL" share a base's
  // prefix but are expected to survive.
  for (const char* f : {"jam/B.JHR", "jam/B.JDT", "jam/B.JDX", "jam/B.JLR", "jam/B.JHR.keep", "sq/B.SQD", "sq/B.SQI",
                        "sq/B.SQB", "sq/B.SQM", "sq/B.SQL", "t4/B", "t4/B.IDX"})
    dir.Write(f, "x");
  // The paths lie inside the temporary directory, so any files deleted are the ones written above.
  // The base types are 3, 2 and 4.
  const std::vector<uint16_t> areas = {AddArea("J", 1, 3, (dir / "jam/B").c_str()), AddArea("S", 1, 2, (dir / "sq/B").c_str()),
                                       AddArea("P", 1, 4, (dir / "t4/B").c_str())};
  Keys({kDown}), Down(6), Keys({kEnter, kEnter, kEnter, kEnter});  // "Change message base type", "None", files "Yes", "Yes"
  AreaGlobalChanges(areas);
  std::vector<std::string> bases;  // the files in the base directories (the databases lie above them)
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = e.path().string().substr(dir.path().size());
    // Only files below a subdirectory count, which leaves out the database files at the top of the
    // directory.
    if (e.is_regular_file() && name.find('/') != std::string::npos) bases.push_back(name);
  }
  // The directory iterator gives no defined order, so the names are sorted before the comparison.
  std::sort(bases.begin(), bases.end());
  const std::vector<std::string> expected = {"jam/B.JHR.keep", "sq/B.SQL", "t4/B", "t4/B.IDX"};
  EXPECT_EQ(bases, expected);
  // All three areas end with base type 0, including the type 4 area whose files stay.
  for (uint16_t nr : areas) {
    AreaRecord a;
    AreaRead(nr, a);
    EXPECT_EQ(a.Byte(area::FidoBaseType), 0);
  }
}

}  // namespace
}  // namespace korv
