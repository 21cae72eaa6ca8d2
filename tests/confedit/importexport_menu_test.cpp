// The import/export menu on the scripted screen: the file name dialog, the group choice and
// the result list, around the operations tested on their own elsewhere.
#include <gtest/gtest.h>

#include "confedit/desktop.h"
#include "core/text.h"
#include "tests/confedit/config_fixture.h"
#include "ui/keys.h"

namespace korv {
namespace {

using namespace test;

class ImportExportMenu : public ConfigScreenTest {
 protected:
  void SetUp() override {
    ConfigScreenTest::SetUp();
    PutAddress(Config().record.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/100"));
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  }
  // Clears the name field from its start and types a name.
  void Name(const std::string& name) {
    Keys({KeyPress{key::kHome, 0}, KeyPress{key::kCtrlEnd, 0}});
    Type(name);
  }
};

TEST_F(ImportExportMenu, ExportWritesTheNamedFile) {
  Down();
  Keys({kEnter});  // Export AREAS.BBS file
  Name(dir / "OUT.BBS");
  confedit::ImportExportMenu();
  EXPECT_TRUE(Shown("Filename and path of file to export"));
  EXPECT_NE(dir.Read("OUT.BBS").find("\r\n; AREAS.BBS\r\n"), std::string::npos) << "a host path keeps its case";

  Down(9);
  Keys({kEnter});  // Export Squish like area config, into a directory that does not exist
  Name(dir / "none/SQUISH.CFG");
  Keys({kEsc});  // the box
  confedit::ImportExportMenu();
  EXPECT_TRUE(Shown("Cannot open file " + dir.path() + "none/SQUISH.CFG"));
}

// The file name dialog starts with its default name: typing replaces it (a host path keeps its
// case), and the dialog shows its own key bar.
TEST_F(ImportExportMenu, TypedNameReplacesTheDefault) {
  Down();
  Keys({kEnter});  // Export AREAS.BBS file
  Type(dir / "lower.bbs");
  confedit::ImportExportMenu();
  EXPECT_TRUE(dir.Exists("lower.bbs"));
  EXPECT_TRUE(Shown("Esc abort  Enter accept  Ctrl-End clear rest of field"));
}

TEST_F(ImportExportMenu, AreasBbsImportAsksForAFileAndGroups) {
  dir.Write("IN.BBS", "origin\nP AREA.ONE 2:280/7\n");
  Keys({kEnter});  // Import AREAS.BBS file
  Name(dir / "MISSING.BBS");
  Keys({kEsc});  // "File does not exist": the dialog stays
  Name(dir / "IN.BBS");
  Keys({kEsc});  // no group chosen: the message, and the import is cancelled
  Keys({kEsc});
  confedit::ImportExportMenu();
  EXPECT_TRUE(Shown("File does not exist"));
  EXPECT_TRUE(Shown("Areas must be in at least 1 group!"));
  EXPECT_EQ(AreaCount(), 0u);

  Keys({kEnter});  // Import AREAS.BBS file
  Name(dir / "IN.BBS");
  Keys({kIns, kEnter, kEsc});  // add group A, leave
  Keys({kEnter});  // leave the result list
  confedit::ImportExportMenu();
  EXPECT_TRUE(Shown("Import " + dir.path() + "IN.BBS results"));
  EXPECT_TRUE(Shown("  Node 2:280/7 is not in the UserBase"));
  ASSERT_EQ(AreaCount(), 1u);
  AreaRecord a;
  AreaRead(1, a);
  EXPECT_EQ(a.Dword(area::Groups), 1u);
}

// The newsgroups import ends with its figures in a box that waits for any key.
TEST_F(ImportExportMenu, NewsgroupsImportEndsWithItsFigures) {
  dir.Write("USENET", "comp.os.linux.misc /MEXP=200\nrec.radio.amateur.misc\n");
  Down(4);
  Keys({kEnter});  // Import Usenet NEWSGROUPS file
  Name(dir / "USENET");
  Keys({kIns, kEnter, kEsc});  // group A
  Keys({KeyPress{0, 'x'}});    // any key closes the figures
  confedit::ImportExportMenu();
  EXPECT_TRUE(Shown("Created 2 new areas and updated 0 areas."));
  EXPECT_TRUE(Shown(" Press any key to continue"));
  EXPECT_EQ(AreaCount(), 2u);
}

}  // namespace
}  // namespace korv
