// The editor's desktop: the checks shown before the main menu, the main menu itself, the
// import/export menu and the about box.
#pragma once
#include <string>

namespace korv::confedit {

inline constexpr char kTitle[] = "Korvane Configuration";

// Opens the screen, runs the main menu until the user leaves, closes the screen.
void DesktopRun();

// The system directory warning split at the last blank at or before position 70; empty
// when the configuration was loaded from the system directory (or that is empty).
struct SystemDirWarning {
  std::string line1, line2;
  bool Needed() const { return !line1.empty(); }
};
SystemDirWarning SystemDirCheck(const std::string& systemPath, const std::string& loadedFile);

// One pass of the main menu's choice: false when the program is to end.
bool MainMenuChoice(int choice);
void ImportExportMenu();
void AboutKrvConf();

}  // namespace korv::confedit
