// krvupgrade: brings the record files of an older installation, in the current directory, up
// to the current versions.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/hostoptions.h"
#include "core/text.h"
#include "upgrade/upgrade.h"

namespace {

constexpr const char* kUsage[] = {
    "This program upgrades the Korvane Databases (*.tdb files) to the format",
    "used by Korvane version 0.92 gamma.",
    "",
    "Databases dating back to version 0.19 (and some older) can be upgraded.",
    "",
    "Run this program in the directory where the .tdb files can be found. You",
    "have to type UPGRADE NOW to start the actual upgrade.",
    "",
};

void Say(const std::string& line) { korv::ConsoleWrite(line + "\n"); }

std::string UsageText() {
  std::string text;
  for (const char* line : kUsage) text += std::string(line) + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (korv::AnswerHostOption(std::vector<std::string>(argv + 1, argv + argc), "krvupgrade", UsageText())) return 0;
  Say("Korvane Upgrade 0.92 gamma");
  Say("Converts the databases of earlier Korvane versions to the current formats");
  Say("");
  std::string word = argc > 1 ? korv::UpperText(argv[1]) : "";
  if (word != "NOW" && word != "TEST") {
    korv::ConsoleWrite(UsageText());
    return 0;
  }
  const bool testMode = word == "TEST";
  if (testMode) Say("TESTMODE - Creating .$$$ files only");
  bool replaced = true;
  for (const korv::upgrade::FileEntry& entry : korv::upgrade::kFiles)
    replaced = korv::upgrade::UpgradeFile(entry, testMode) && replaced;
  return replaced ? 0 : 1;  // a file left unconverted is a failure scripts must see
}
