// Tries the screen library on a real terminal: a menu, a pick list of 20,000 generated area
// names to move through, search and tag, a small form, and the help viewer (F1) on the help
// file built with the tools. For checking a terminal and for the end-to-end tests.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "runtime/version.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/fieldcheck.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace {

using namespace korv;

constexpr int kAreas = 20000;
constexpr uint16_t kHelpMenus = 65401, kHelpLists = 65402, kHelpForms = 65404, kHelpEditing = 65405;

// The multiplier scatters the net and topic picks while staying the same on every run, and the
// number suffix keeps names unique. For n = 1, mix is 0x9E3779B1: bits above 8 give 1, which is
// "R50", and bits above 16 give 7, which is "ADS", so the name is "R50.ADS.1".
std::string AreaName(int n) {
  static const char* kNets[] = {"FIDO", "R50", "Z2", "SU", "AMIGA", "LINUX", "OS2", "MUFFIN"};
  static const char* kTopics[] = {"SYSOP", "GENERAL", "CHAT", "FILES", "NEWS", "TECH", "HUMOR", "ADS"};
  uint32_t mix = static_cast<uint32_t>(n) * 2654435761u;
  return std::string(kNets[(mix >> 8) % 8]) + "." + kTopics[(mix >> 16) % 8] + "." + std::to_string(n);
}

// The list is sorted by name after filling, and each entry's key is its n. The loop ends only when
// the key that closed ListRun was Esc.
void LongList() {
  ListCreate(3, 3, 60, ScreenRows() - 4, kListTopLeft, "Echo areas", kHelpLists);
  for (int n = 1; n <= kAreas; ++n) ListAdd(AreaName(n), static_cast<uint16_t>(n), kListLast);
  ListSort();
  for (;;) {
    uint16_t key = ListRun(false, {});
    if (KeyCurrentCode() == key::kEsc) break;
    MessageShowTwo("Chosen: " + ListText(key), std::to_string(ListTaggedCount()) + " tagged");
  }
  ListClose();
}

// group[6] is the letter after "Group ", which matches the key given to ListAdd. Only Enter
// changes the group; Esc keeps the old one.
void GroupPick(std::string& group) {
  ListCreate(50, 6, 20, 12, kListTopLeft, "Group", 0);
  for (char g = 'A'; g <= 'Z'; ++g) ListAdd(std::string("Group ") + g, static_cast<uint16_t>(g), kListLast);
  ListGoto(static_cast<uint16_t>(group[6]));
  uint16_t key = ListRun(true, {});
  if (KeyCurrentCode() == key::kEnter) group = std::string("Group ") + static_cast<char>(key);
  ListClose();
}

// The starting values are padded to their field widths: 30 for the name, and 5 to match the
// "%%%%%" picture. The same rectangle goes to AreaSave before the box is drawn, and AreaRestore
// removes the box and its shadow.
void SmallForm() {
  std::string name = FitRight("Fido netmail", 30), days = "14   ", group = "Group A";
  uint8_t active = 1;
  AreaSave(10, 6, 50, 6);
  BoxOpen(role::kFrameActive, frame::kDouble, 10, 6, 50, 6);
  WriteAt(12, 7, "Name");
  WriteAt(12, 8, "Keep days");
  WriteAt(12, 9, "Active");
  WriteAt(12, 10, "Group");
  FormClear();
  FieldAddOne(24, 7, 30, name, std::string(30, '$'));
  FieldHelpSet(0, kHelpEditing);
  FieldAddCheckOne(24, 8, 5, days, "%%%%%", FieldCheckNumber);
  FieldHelpSet(0, kHelpEditing);
  FieldAddToggles(24, 9, active, "no|yes", 0);
  FieldHelpSet(0, kHelpForms);
  FieldAddList(24, 10, group, [&] { GroupPick(group); });
  FieldHelpSet(0, kHelpForms);
  FormRun();
  AreaRestore();
  MessageShowTwo("Name: " + TrimRight(name) + ", keep " + Trim(days) + " days",
                 std::string(active ? "active" : "not active") + ", " + group);
}

}  // namespace

int main() {
  ScreenOpen("Korvane screen library demo", kVersion);
  if (ScreenHeadless()) {
    ScreenClose();
    ConsoleWrite("\xFE krvuidemo needs a terminal\n");
    return 1;
  }
  HelpFileSet(KORV_HELP_FILE);
  MenuCreate(28, kMenuCentred, "Screen library demo");
  MenuHelpSet(kHelpMenus);
  for (const char* entry : {"Long pick list", "Form", "Help index", "Exit program"}) MenuAdd(entry);
  MenuOpen();
  // The loop ends on Esc or the fourth entry, "Exit program". HelpFileSet above must come before
  // any F1 or HelpShow.
  for (int chosen = 0; chosen != kMenuEsc && chosen != kMenuFirst + 3;) {
    chosen = MenuRun();
    if (chosen == kMenuFirst) LongList();
    else if (chosen == kMenuFirst + 1) SmallForm();
    else if (chosen == kMenuFirst + 2) HelpShow(65432);
  }
  MenuClose();
  ScreenClose();
  return 0;
}
