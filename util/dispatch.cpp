#include "util/dispatch.h"

#include <string>

#include "core/log.h"
#include "platform/interrupt.h"
#include "shell/notices.h"
#include "tdb/index.h"
#include "tdb/listindex.h"
#include "util/pack.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/keyset.h"
#include "ui/menu.h"
#include "ui/write.h"
#include "util/driver.h"
#include "util/import.h"
#include "util/shrink.h"

namespace korv::util {

namespace {

constexpr const char* kMenuItems[] = {
    "Link all areas",  "Purge all areas", "Index all areas",        "Renumber all *.MSG areas",
    "Renumber all JAM areas", "Pack databases", "Shrink logfile", "Shrink statistics file",
    "About Korvane Util", "Exit program",
};

// The number of history days; false when the user left with Esc.
bool AskDays(uint8_t& days) {
  std::string value = std::to_string(days);
  value.resize(2, ' ');
  AreaSave(25, 8, 30, 5);
  BoxOpen(role::kWindow, frame::kSingle, 25, 8, 30, 5);
  WriteAt(27, 10, "Number of days to keep: ");
  FormPush();
  FormClear();
  FieldDefineCheckOne(1, 51, 10, 2, 0, 0, value, "##", [](std::string& v) {
    std::string digits;
    for (char c : v)
      if (c != ' ') digits += c;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return true;
  });
  FieldHelpSet(1, 4300);
  FormDraw();
  FieldEditCurrentTyped(KeySet{});  // Enter takes the number (once it reads), Esc leaves
  bool entered = KeyCurrentCode() != key::kEsc;
  FormPop();
  AreaRestore();
  if (entered) {
    std::string digits;
    for (char c : value)
      if (c != ' ') digits += c;
    days = uint8_t(std::stoi(digits));
  }
  return entered;
}

bool QuitConfirmed() { return MenuYesNo(60, 16, "Quit?") == kMenuFirst; }

}  // namespace

bool RunCommand(Command code, CommandLine& cl) {
  // Ctrl+C waits for a safe point (between areas, records or netmails) and never cuts a rewrite;
  // a command without one (the shrinks) finishes first.
  InterruptScope interrupts;
  switch (code) {
    case kLink: UtilLinkAll(cl.groupMask); break;
    case kPurge: UtilPurgeAll(cl.groupMask); break;
    case kIndex: UtilIndexAll(cl.groupMask); break;
    case kRenum: UtilRenumberMsgAll(cl.groupMask); break;
    case kRenumJam: UtilRenumberJamAll(cl.groupMask); break;
    case kDatabase: PackDatabases(cl.noSort); break;
    case kImport:
      ReadUserBaseIndexTable();
      ReadAreaBaseIndexTable();
      ListIndexBuild();
      ImportFidoMsgArea(cl.words[1], cl.words[2], cl.noKill);
      FreeAreaIndex();
      FreeUserIndex();
      break;
    case kShrinkLogMenu:
      if (AskDays(cl.daysToKeep)) ShrinkLog(true, cl.daysToKeep);
      break;
    case kShrinkStaMenu:
      if (AskDays(cl.daysToKeep)) ShrinkStatistics(true, cl.daysToKeep);
      break;
    case kShrinkLog: ShrinkLog(false, cl.daysToKeep); break;
    case kShrinkSta: ShrinkStatistics(false, cl.daysToKeep); break;
    case kCheck: cl.exitCode = UtilCheckAll(cl.groupMask); break;
    case kAbout: AboutBoxShow("Korvane Util"); break;
    case kExit: return false;
    default:
      // The other operations come with their own work; until then each says so.
      LogTimed("Command " + std::to_string(code) + " is not available in this build");
  }
  return true;
}

void MenuMode(CommandLine& cl) {
  ReleaseNoticeShow();
  MenuCreate(27, 4, "Main Menu");
  for (const char* item : kMenuItems) MenuAdd(item);
  MenuHelpSet(1005);
  KeyHelpStandard().menu = " ^Esc~ return  ^\x18\x19~ position  ^Enter~ select";
  MenuOpen();
  for (;;) {
    LogClose();  // the log is free while the user decides
    int choice = MenuRun();
    if (choice == kMenuEsc) {
      if (QuitConfirmed()) break;
      continue;
    }
    if (!RunCommand(Command(choice), cl)) break;
  }
  MenuClose();
}

}  // namespace korv::util
