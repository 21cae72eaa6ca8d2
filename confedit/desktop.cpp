/*
 * Runs the editor's desktop. DesktopRun sets the help file, builds the list index, installs the
 * shutdown and crash hooks, opens the screen and sends database messages to message boxes; it then
 * shows the database files box when SystemDirCheck finds the configuration loaded from outside the
 * system directory, and runs the main menu until MainMenuChoice returns false. The notifier is
 * removed before the screen closes. The main and import/export menus hand each choice to the other
 * editors by its position.
 */
#include "confedit/desktop.h"
#include "shell/crash.h"

#include <string>

#include "confedit/area_edit.h"
#include "confedit/group_edit.h"
#include "confedit/importexport_menu.h"
#include "confedit/list_edit.h"
#include "confedit/sysconfig_menu.h"
#include "confedit/user_edit.h"
#include "core/failure.h"
#include "platform/hostpath.h"
#include "platform/memory.h"
#include "shell/notices.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/listindex.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/frames.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/terminal_restore.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

constexpr const char* kMainItems[] = {
    "System configuration", "Area definitions",  "User definitions", "Mailing list definitions",
    "Group descriptions",   "Import/export menu", "About KrvConf",    "Exit program"};

constexpr const char* kImportExportItems[] = {
    "Import AREAS.BBS file",          "Export AREAS.BBS file",       "Import GEcho nodes file NODEFILE.GE",
    "Import GEcho areas file AREAFILE.GE", "Import Usenet NEWSGROUPS file", "Import Waffle SYSTEMS file",
    "Import Usenet PATHS file",       "Import UUCICO FEEDS file",    "Import Squish like area config",
    "Export Squish like area config"};

std::string FullPath(const std::string& name) {
  // Absolute names, starting with '/' or in DOS form, are kept; any other name is appended to
  // CurrentDirectory() as is.
  if (!name.empty() && (name[0] == '/' || IsDosForm(name))) return name;
  return CurrentDirectory() + name;
}

// A stored path as the host sees it, letter case resolved, for comparing two names.
std::string Comparable(const std::string& stored) {
  HostPathResult host = HostPath(stored);
  // When the host path cannot be found, the stored text is compared unchanged.
  if (!host.ok) return stored;
  return ResolveCase(host.path).path;
}

std::string DirectoryPart(const std::string& name) {
  auto sep = LastSeparator(name);
  // The separator is kept: "/a/b/KRVCFG.TDB" gives "/a/b/"; a name without a separator gives "".
  return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

// Database files in use: the configuration and the four bases the box names.
void DatabaseFilesBox(const SystemDirWarning& warning) {
  const int rows = ScreenRows();
  // A seven-row box placed eight rows from the bottom; the five paths take rows rows-7 to rows-3.
  AreaSave(3, rows - 8, 75, 7);
  BoxOpen(role::kFrameActive, frame::kDouble, 3, rows - 8, 75, 7);
  WriteAt(5, rows - 8, " Database files in use ");
  const std::string paths[] = {FullPath(Config().fileName), FullPath(DbFileName(0)), FullPath(DbFileName(2)),
                               FullPath(DbFileName(1)), FullPath(DbFileName(4))};
  // Cut to 71 characters so that, starting at column 5, they end inside the 75-column box that
  // starts at column 3.
  for (int i = 0; i < 5; ++i) WriteAtColour(5, rows - 7 + i, role::kItem, paths[i].substr(0, 71));
  // The warning box opens while the file list is still shown; the saved screen area is put back
  // only after it closes.
  MessageShowTwo(warning.line1, warning.line2);
  AreaRestore();
}

// Yes is the menu's first item.
bool QuitConfirmed() { return MenuYesNo(ScreenColumns() - 20, ScreenRows() - 9, "Quit?") == kMenuFirst; }

}  // namespace

SystemDirWarning SystemDirCheck(const std::string& systemPath, const std::string& loadedFile) {
  SystemDirWarning w;
  if (systemPath.empty()) return w;
  const std::string loaded = FullPath(loadedFile);
  // Both sides go through FullPath and Comparable, so differing letter case alone gives no
  // warning.
  if (Comparable(WithTrailingSeparator(systemPath) + "KRVCFG.TDB") == Comparable(loaded)) return w;
  std::string text = "WARNING: System directory is " + systemPath + ", while KRVCFG.TDB was loaded from " +
                     DirectoryPart(loaded) + ". You might need IGNORE_SYSTEMDIR.";
  if (text.size() <= 70) {
    w.line1 = text;
    return w;
  }
  // at the last blank at or before position 70, which is dropped; a long word is cut there
  size_t cut = text.rfind(' ', 69);
  w.line1 = text.substr(0, cut == std::string::npos ? 70 : cut);
  w.line2 = text.substr(cut == std::string::npos ? 70 : cut + 1);
  return w;
}

void ImportExportMenu() {
  MenuCreate(3, 3, "Import / Export menu");
  MenuHelpSet(1500);
  for (const char* item : kImportExportItems) MenuAdd(item);
  MenuOpen();
  int choice = MenuRun();
  MenuClose();
  // MenuRun's result less kMenuFirst is the 0-based index into kImportExportItems; Esc runs
  // nothing.
  if (choice != kMenuEsc) ImportExportRun(choice - kMenuFirst);
}

void AboutKrvConf() {
  const int row = ScreenRows() / 2 - 7;
  // The colour role and key help are saved first so the box's changes are undone after the key
  // press.
  uint8_t saved = ColourRole();
  KeyHelpSave();
  KeyHelpShow(" Press any key to continue...");
  AreaSave(18, row, 43, 14);
  BoxOpen(role::kWaitBox, frame::kSingle, 18, row, 43, 14);
  WriteAt(20, row + 1, kTitle);
  WriteAt(20, row + 2, std::string("Version number ") + kVersion);
  WriteAt(20, row + 3, std::string("Compiled at ") + kCompileStamp);
  WriteAt(20, row + 10, std::string(39, '\xC4'));
  WriteAt(20, row + 11, "Mode        : Real");
  // Integer division, so the kilobytes are rounded down.
  WriteAt(20, row + 12, "Free memory : " + std::to_string(FreeMemoryBytes() / 1024) + "Kb");
  KeyRead();
  AreaRestore();
  KeyHelpRestore();
  ColourSelect(saved);
}

bool MainMenuChoice(int choice) {
  // The cases follow the order of kMainItems; Exit ends at once, while Esc ends only after Quit?
  // is answered Yes.
  switch (choice) {
    case kMenuFirst: SystemConfigurationMenu(); break;
    case kMenuFirst + 1: AreaEditorRun(); break;
    case kMenuFirst + 2: UserEditorRun(); break;
    case kMenuFirst + 3: MailingListEditorRun(); break;
    case kMenuFirst + 4: GroupEditorRun(); break;
    case kMenuFirst + 5: ImportExportMenu(); break;
    case kMenuFirst + 6: AboutKrvConf(); break;
    case kMenuFirst + 7: return false;
    case kMenuEsc: return !QuitConfirmed();
    default: break;
  }
  return true;
}

void DesktopRun() {
  HelpFileSet(WithTrailingSeparator(Config().systemPath) + "KORVANE.HLP");
  ListIndexBuild();
  // Installed before ScreenOpen so a fatal error during or after opening gives the terminal back.
  SetScreenShutdown([] { ScreenClose(); });  // a fatal error gives the terminal back first
  SetCrashScreenReset(TerminalEmergencyRestore);
  ScreenOpen(kTitle, kVersion);
  DbSetNotifier([](std::string_view text) { MessageShow(text); });
  KeyHelpShow(" ^F1~ Help  ^Esc~ Return ");
  SystemDirWarning warning = SystemDirCheck(Config().systemPath, Config().fileName);
  if (warning.Needed()) DatabaseFilesBox(warning);
  ReleaseNoticeShow();
  MenuCreate(29, kMenuCentred, "Main Menu");
  MenuHelpSet(1);
  for (const char* item : kMainItems) MenuAdd(item);
  MenuOpen();
  // The loop body is empty; MainMenuChoice runs the chosen item.
  while (MainMenuChoice(MenuRun())) {
  }
  MenuClose();
  // Removed before ScreenClose so no database message goes to a closed screen.
  DbSetNotifier(nullptr);
  ScreenClose();
}

}  // namespace korv::confedit
