// The system configuration menu's "Save changes?", the desktop's checks and menus, and the
// group membership dialog.
#include <filesystem>

#include <gtest/gtest.h>

#include "confedit/commandline.h"
#include "confedit/desktop.h"
#include "confedit/groupset_edit.h"
#include "confedit/screens.h"
#include "confedit/sysconfig_menu.h"
#include "tests/confedit/config_fixture.h"
#include "ui/menu.h"

namespace korv {
namespace {

using namespace cfg;
using namespace test;
using confedit::Action;

class SaveChanges : public ConfigScreenTest {
 protected:
  // Opens System settings, types a sysop name and leaves the menu with Esc.
  void EditAndLeave() { Keys({kEnter, KeyPress{0, 'Z'}, kEnter, kEsc, kEsc}); }
  bool Asked() {
    for (int n = 1; n <= screen_->KeysRead(); ++n)
      for (int row = 1; row <= 25; ++row)
        if (screen_->Seen(n).Text(1, row, 80).find("Save changes?") != std::string::npos) return true;
    return false;
  }
};

TEST_F(SaveChanges, YesWritesNoKeepsTheFileEscStaysInTheMenu) {
  EditAndLeave();
  Keys({kEnter});  // Yes
  confedit::SystemConfigurationMenu();
  EXPECT_TRUE(Asked());
  ExpectSaved({Txt("SysopName", SysopName, "Z")});

  before = dir.Read("KRVCFG.TDB");
  Keys({kEnter, KeyPress{0, 'Q'}, kEnter, kEsc, kEsc, KeyPress{key::kDown, 0}, kEnter});  // No
  confedit::SystemConfigurationMenu();
  EXPECT_EQ(dir.Read("KRVCFG.TDB"), before);
  EXPECT_EQ(Config().record.Text(SysopName), "Q") << "No leaves the record changed in memory";

  const int read = screen_->KeysRead();
  Keys({kEsc, kEsc});  // Esc at the question goes back to the menu,
  Keys({kEsc, kEnter});  // which asks again on leaving: Yes
  confedit::SystemConfigurationMenu();
  EXPECT_EQ(screen_->KeysRead() - read, 4);
  EXPECT_EQ(dir.Read("KRVCFG.TDB").substr(26 + SysopName.offset, 2), "\x01Q");
}

TEST_F(SaveChanges, NothingChangedAsksNothing) {
  Keys({kEnter, kEsc, kEsc});
  confedit::SystemConfigurationMenu();
  EXPECT_FALSE(Asked());
  EXPECT_EQ(screen_->KeysRead(), 3);
}

TEST_F(SaveChanges, FailedSaveKeepsTheOldFileWhole) {
  std::filesystem::create_directory(dir / "KRVCFG.$$$");  // the work file cannot be made, even by root
  Config().record.SetText(SysopName, "Lost?");
  Keys({kEnter, kEsc});  // Yes; the box about the failure; then back in the menu
  EXPECT_FALSE(confedit::SaveChangesAsked());
  bool boxShown = false;
  for (int row = 1; row <= 25; ++row)
    boxShown = boxShown || screen_->Seen(2).Text(1, row, 80).find("Unable to save " + dir.path()) != std::string::npos;
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(dir.Read("KRVCFG.TDB"), before);
  EXPECT_EQ(Config().record.Text(SysopName), "Lost?") << "what was typed stays for another try";
}

TEST_F(SaveChanges, BadValuesInTheFileNeitherCrashNorWriteOutsideTheirFields) {
  ConfigRecord& rec = Config().record;
  rec.SetByte(GatewayAka, 250);
  rec.SetByte(LineWrap, 255);
  rec.SetByte(SwapFileSize, 200);
  rec.SetByte(MinDiskFreeMb, 255);
  rec.SetByte(AreafixForward(1) + afw::Group, 240);
  rec.SetText(SysopName, std::string("\x01\x02\x1B[2J", 6));
  rec.SetLong(MaxMsgLength, -5);
  ASSERT_TRUE(ConfigSave());
  before = dir.Read("KRVCFG.TDB");
  for (auto screen : {confedit::SystemSettingsScreen, confedit::FidoSettingsScreen, confedit::GatewaySettingsScreen,
                      confedit::UucpSettingsScreen, confedit::AreafixForwardingScreen, confedit::FidoAkasScreen}) {
    Keys({kEsc, kEsc, kEsc});
    screen();
  }
  // Leaving the screens untouched writes back only what the screens must correct (the grades
  // were letters already), so the file stays as it was.
  ExpectSaved({});
}

TEST(Desktop, SystemDirectoryWarning) {
  EXPECT_FALSE(confedit::SystemDirCheck("", "/a/KRVCFG.TDB").Needed());
  EXPECT_FALSE(confedit::SystemDirCheck("/srv/korvane/", "/srv/korvane/KRVCFG.TDB").Needed());
  confedit::SystemDirWarning w = confedit::SystemDirCheck("/srv/korvane/system/", "/home/sysop/set-up/KRVCFG.TDB");
  ASSERT_TRUE(w.Needed());
  EXPECT_EQ(w.line1, "WARNING: System directory is /srv/korvane/system/, while KRVCFG.TDB");
  EXPECT_EQ(w.line2, "was loaded from /home/sysop/set-up/. You might need IGNORE_SYSTEMDIR.");
  EXPECT_LE(w.line1.size(), 70u);
}

TEST(Desktop, CommandWords) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  const Case cases[] = {{{}, Action::Desktop},
                        {{"?"}, Action::Usage},
                        {{"help"}, Action::Usage},
                        {{"-?"}, Action::Usage},
                        {{"export_areas"}, Action::ExportAreas},
                        {{"Export_Squish", "x.cfg"}, Action::ExportSquish},
                        {{"ignore_systemdir"}, Action::IgnoreSystemDir},
                        {{"IGNORE_SYSDIR"}, Action::Unknown},
                        {{"show", "out.txt"}, Action::Show}};
  for (const Case& c : cases) EXPECT_EQ(confedit::ParseCommandLine(c.args).action, c.action) << c.args.size();
  EXPECT_EQ(confedit::ParseCommandLine({"EXPORT_SQUISH", "Dir/Out.cfg"}).file, "Dir/Out.cfg");
}

class DesktopMenus : public ConfigScreenTest {};

TEST_F(DesktopMenus, QuitAskedAndExitAtOnce) {
  Keys({kEsc});  // Quit? -> Esc: stay
  EXPECT_TRUE(confedit::MainMenuChoice(kMenuEsc));
  Keys({KeyPress{key::kDown, 0}, kEnter});  // No
  EXPECT_TRUE(confedit::MainMenuChoice(kMenuEsc));
  Keys({kEnter});  // Yes
  EXPECT_FALSE(confedit::MainMenuChoice(kMenuEsc));
  const int read = screen_->KeysRead();
  EXPECT_FALSE(confedit::MainMenuChoice(kMenuFirst + 7)) << "Exit program asks nothing";
  EXPECT_EQ(screen_->KeysRead(), read);
}

TEST_F(DesktopMenus, AboutBox) {
  Keys({KeyPress{0, 'x'}});
  confedit::AboutKrvConf();
  const std::string about = screen_->Seen(screen_->KeysRead()).Text(20, 25 / 2 - 7 + 1, 21);
  EXPECT_EQ(about, "Korvane Configuration");
}

class GroupDialog : public ConfigScreenTest {
 protected:
  void SetUp() override {
    ConfigScreenTest::SetUp();
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  }
};

TEST_F(GroupDialog, AddTaggedDeleteCurrentAndLetters) {
  uint32_t set = 0;
  // Ins; F5 tags B and then D (it moves down), Enter adds both; Del removes the current (B)
  Keys({kIns, kDown, KeyPress{key::kF5, 0}, kDown, KeyPress{key::kF5, 0}, kEnter, kDel, kEsc});
  std::string letters = confedit::GroupSetEdit(set, "Default groups for Fido", "Other groups", 1300, 1301);
  EXPECT_EQ(set, 1u << 3);
  EXPECT_EQ(letters, "   D                      ");

  set = (1u << 26) - 1;  // all groups: Ins shows "<no other groups>", Enter there adds nothing
  Keys({kIns, kEnter, kEsc, kEsc});
  confedit::GroupSetEdit(set, "t", "e", 0, 0);
  EXPECT_EQ(set, (1u << 26) - 1);
  EXPECT_EQ(confedit::GroupLettersText(5), "A C                       ");

  GroupRecord group = NewGroupRecord("Regional echoes");
  group.SetByte(group::ReadOnly, 1);
  ASSERT_TRUE(GroupWrite(2, group));
  EXPECT_EQ(confedit::GroupLine(2), "B: [READ-ONLY] Regional echoes");
}

}  // namespace
}  // namespace korv
