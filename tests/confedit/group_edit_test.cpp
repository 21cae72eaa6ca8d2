// The group descriptions editor: a group's three fields, its list line, group Z without a
// default origin AKA, and a form that only Esc leaves.
#include <gtest/gtest.h>

#include "confedit/group_edit.h"
#include "confedit/groupset_edit.h"
#include "tests/confedit/user_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

class GroupEditor : public UserEditorTest {
 protected:
  static std::string Bytes(int group) {
    GroupRecord g;
    GroupRead(uint32_t(group), g);
    return std::string(g.Span().begin(), g.Span().end());
  }
};

// Group C is the list's third line; each case edits it from its first field and leaves with Esc.
TEST_F(GroupEditor, EditGroupC) {
  struct Case {
    const char* what;
    std::vector<KeyPress> keys;
    std::string description;
    uint8_t aka, readOnly;
  };
  const Case cases[] = {
      {"description", {kDown, kDown, kEnter, KeyPress{0, 'N'}, KeyPress{0, 'e'}, KeyPress{0, 'w'}, kEnter, kEsc, kEsc},
       "New", 1, 0},
      {"AKA from the sorted list: 1:100/1.7 first", {kDown, kDown, kEnter, kDown, kEnter, kUp, kEnter, kEsc, kEsc}, "New", 3, 0},
      {"Esc in the AKA list changes nothing", {kDown, kDown, kEnter, kDown, kEnter, kDown, kEsc, kEsc, kEsc}, "New", 3, 0},
      {"read-only; F10 stays in the form", {kDown, kDown, kEnter, kUp, kDown, kDown, kEnter, kF10, kEsc, kEsc}, "New", 3, 1},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    GroupEditorRun();
    EXPECT_FALSE(screen_->KeyWaiting()) << c.what;
    GroupRecord g;
    GroupRead(3, g);
    EXPECT_EQ(korv::TrimRight(g.Text(group::Description)), c.description) << c.what;
    EXPECT_EQ(g.Byte(group::DefaultOriginAka), c.aka) << c.what;
    EXPECT_EQ(g.Byte(group::ReadOnly), c.readOnly) << c.what;
  }
  EXPECT_EQ(GroupEditLine(3), "C: New                            1:100/1.7 [READ-ONLY] ");
  EXPECT_EQ(GroupLine(3), "C: [READ-ONLY] New") << "the group lists of the area and user editors";
  EXPECT_TRUE(SawAnywhere("Origin AKAs"));
  EXPECT_EQ(WritableGroups() & 4u, 0u);
}

TEST_F(GroupEditor, GroupZHasNoOriginAka) {
  const std::string before = Bytes(26);
  std::vector<KeyPress> keys(25, kDown);
  for (KeyPress k : {kEnter, kDown, kEnter, kEsc, kEsc}) keys.push_back(k);
  Keys(keys);
  GroupEditorRun();
  EXPECT_FALSE(SawAnywhere("Origin AKAs"));
  EXPECT_EQ(Bytes(26), before);
  EXPECT_EQ(GroupEditLine(26).substr(34), "n/a  ");
  EXPECT_TRUE(SawAnywhere("Z: "));
}

}  // namespace
}  // namespace korv
