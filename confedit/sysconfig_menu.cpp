/*
 * Shows a menu with one entry per row of kScreens and opens the chosen screen, repeating until
 * Esc. On Esc with unsaved changes it asks whether to save. The menu closes only when nothing
 * changed, the answer was No, or the save succeeded.
 */
#include "confedit/sysconfig_menu.h"

#include <string>

#include "confedit/screens.h"
#include "tdb/config.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace korv::confedit {

namespace {

using Screen = void (*)();

struct Entry {
  const char* text;
  Screen open;
};

// The menu entries are added in this order, so a menu position maps straight to a row here;
// reordering rows reorders the menu.
constexpr Entry kScreens[] = {
    {"System settings", SystemSettingsScreen},
    {"Fido system AKAs", FidoAkasScreen},
    {"Fido settings", FidoSettingsScreen},
    {"Fido message bases", FidoMessageBasesScreen},
    {"Fido compression programs", FidoCompressionScreen},
    {"Fido areafix forwarding", AreafixForwardingScreen},
    {"UUCP settings", UucpSettingsScreen},
    {"UUCP compression programs", UucpCompressionScreen},
    {"UUCP newsfix forwarding", NewsfixForwardingScreen},
    {"Gateway settings", GatewaySettingsScreen},
    {"Private mail options", PrivateMailScreen},
    {"Logfile settings", LogfileSettingsScreen},
    {"Administrator settings", AdministratorScreen},
};

}  // namespace

bool SaveChangesAsked() {
  // Yes is kMenuFirst, so every choice other than Esc or Yes returns true and leaves without
  // saving.
  const int choice = MenuYesNo(6, 15, "Save changes?", 1001);
  if (choice == kMenuEsc) return false;
  if (choice == kMenuFirst && !ConfigSave()) {
    MessageShowTwo("Unable to save " + Config().fileName + " (dos=" + std::to_string(ConfigLastDosError()) + ")",
                   "The file on disk is unchanged");
    return false;
  }
  return true;
}

void SystemConfigurationMenu() {
  MenuCreate(3, 3, "System configuration Menu");
  MenuHelpSet(1000);
  for (const Entry& e : kScreens) MenuAdd(e.text);
  MenuOpen();
  for (;;) {
    int choice = MenuRun();
    if (choice == kMenuEsc) {
      // Leaving with changes needs SaveChangesAsked to return true; Esc or a failed save returns
      // false, and continue runs the menu again.
      if (!ConfigChanged() || SaveChangesAsked()) break;
      continue;
    }
    // The menu position becomes the table index: the third entry gives index 2, which opens
    // FidoSettingsScreen.
    kScreens[choice - kMenuFirst].open();
  }
  MenuClose();
}

}  // namespace korv::confedit
