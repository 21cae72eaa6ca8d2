/*
 * Runs the tester's interactive screens. The main menu opens a netmail form, an e-mail form, the
 * routing tables listing or the about box. Both forms edit one FormValues that lasts the whole
 * run, and each F10 passes the current entries to the simulation while the form stays open. The
 * menu is closed while a form runs and is created again afterwards, whereas the tables and the
 * about box draw on top of it.
 */
#include "routing/tester_menu.h"

#include <string>

#include "core/ftnaddress.h"
#include "core/text.h"
#include "platform/memory.h"
#include "routing/tester_sim.h"
#include "routing/tester_tables.h"
#include "shell/notices.h"
#include "runtime/version.h"
#include "ui/fieldcheck.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::tester {

namespace {

// resize pads with spaces or cuts, so each value has exactly its field's length: Padded("0", 48)
// is "0" followed by 47 spaces.
std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

// The form values live for the whole run, so each simulation starts from the last entries.
struct FormValues {
  std::string fromUser = Padded("", 36), fromAka = Padded("0", 48), toUser = Padded("", 36),
              toAka = Padded("0", 48), toLine = Padded("", 50);
  std::string rmail = Padded("", 255), toField = Padded("", 255), fromField = Padded(kExampleSender, 255);
};

// One instance for the process, created on first use; both forms bind their fields to it, so edits
// survive closing and reopening a form.
FormValues& Values() {
  static FormValues v;
  return v;
}

std::string Mask(size_t length) { return std::string(length, '$'); }

// The tester has no help: no F1 in the bars (the routing tables list too), and the form's F10
// executes.
void SetKeyHelp() {
  KeyHelpBars& bars = KeyHelpStandard();
  // " ^F1 Help " is exactly 10 characters, so only that leading entry is cut and bars without it
  // stay as they are.
  for (std::string* bar : {&bars.form, &bars.fieldEdit, &bars.menu, &bars.list})
    if (bar->starts_with(" ^F1 Help ")) bar->erase(0, 10);
  if (size_t at = bars.form.find(",^F10"); at != std::string::npos) bars.form.erase(at, 5);
  bars.form += "    --> ^F10 Execute <--";
}

// Runs the form until Esc; every F10 runs the simulation and returns to the form.
template <typename Simulate>
void RunSimulationForm(Simulate simulate) {
  FormDraw();
  for (;;) {
    FormRun();
    // Any other key that ends FormRun, Esc included, leaves the form; after a simulation FormRun
    // resumes with the same values.
    if (KeyCurrentCode() != key::kF10) break;
    simulate();
  }
  AreaRestore();
}

void OpenBox(int column, int row, int width, int height) {
  AreaSave(column, row, width + 2, height + 1);
  BoxOpen(role::kWindow, frame::kSingle, column, row, width, height);
  FormClear();
}

void NetmailForm() {
  FormValues& v = Values();
  OpenBox(5, 2, 73, 7);
  const char* labels[] = {"From User", "From AKA", "To User", "To AKA", "To: line"};
  for (int i = 0; i < 5; ++i) WriteAt(7, 3 + i, labels[i]);
  FieldAddOne(17, 3, 36, v.fromUser, Mask(36));
  FieldAddCheckOne(17, 4, 48, v.fromAka, Mask(48), FieldCheckAddress("From AKA"));
  FieldAddOne(17, 5, 36, v.toUser, Mask(36));
  FieldAddCheckOne(17, 6, 48, v.toAka, Mask(48), FieldCheckAddress("To AKA"));
  FieldAddOne(17, 7, 50, v.toLine, Mask(50));
  // The lambda holds v by reference, so each F10 simulates the values as edited at that moment;
  // SimulateNetmail trims the padding.
  RunSimulationForm([&v] { SimulateNetmail({v.fromUser, v.fromAka, v.toUser, v.toAka, v.toLine}); });
}

void EmailForm() {
  FormValues& v = Values();
  OpenBox(5, 3, 73, 5);
  WriteAt(7, 4, ".X file: rmail ");
  WriteAt(7, 5, ".D file: To:");
  WriteAt(7, 6, ".D file: From:");
  FieldAddLongOne(22, 4, 255, 54, v.rmail, Mask(255));
  FieldAddLongOne(22, 5, 255, 54, v.toField, Mask(255));
  FieldAddLongOne(22, 6, 255, 54, v.fromField, Mask(255));
  RunSimulationForm([&v] { SimulateEmail({v.rmail, v.toField, v.fromField}); });
}

void AboutBox() {
  // On a 25-row screen this gives 25 / 2 - 6 = 6 as the top row of the box.
  const int row = ScreenRows() / 2 - 6;
  const uint8_t saved = ColourRole();
  KeyHelpSave();
  KeyHelpShow(" Press any key to continue...");
  AreaSave(18, row, 45, 13);
  BoxOpen(role::kWindow, frame::kSingle, 18, row, 43, 12);
  WriteAtColour(20, row + 1, role::kField, "KrvTest");
  WriteAt(20, row + 2, std::string("Version number ") + kVersion);
  WriteAt(20, row + 3, std::string("Compiled at ") + kCompileStamp);
  WriteAt(20, row + 6, std::string(39, '\xC4'));
  WriteAt(20, row + 7, "Mode        : Real");
  WriteAt(20, row + 8, "Free memory : " + std::to_string(FreeMemoryBytes() / 1024) + "Kb");
  KeyRead();
  AreaRestore();
  KeyHelpRestore();
  ColourSelect(saved);
}

// Starts at kMenuFirst and follows the order in which OpenMainMenu adds its entries; the two must
// keep the same order.
enum Choice { kNetmail = kMenuFirst, kEmail, kTables, kAbout, kExit };

void OpenMainMenu() {
  MenuCreate(30, 4, "Main Menu");
  for (const char* entry : {"Simulate netmail", "Simulate e-mail", "Routing tables", "About KrvTest", "Exit program"}) MenuAdd(entry);
  MenuOpen();
}

}  // namespace

void MenuMode() {
  SetKeyHelp();
  OpenMainMenu();
  for (;;) {
    const int choice = MenuRun();
    if (choice == kMenuEsc || choice == kExit) break;
    // These two run on top of the open menu.
    if (choice == kTables || choice == kAbout) {
      choice == kTables ? RoutingTablesShow() : AboutBox();
      continue;
    }
    // The menu is closed while a form is open.
    MenuClose();
    if (choice == kNetmail) NetmailForm();
    else EmailForm();
    // The menu closed above is created again so that MenuRun has one to run.
    OpenMainMenu();
  }
  MenuClose();
}

}  // namespace korv::tester
