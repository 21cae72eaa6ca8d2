// krvconf SETUP_EXPORT [file] and SETUP_LOAD [--check] file.
#pragma once
#include <string>

namespace korv::confedit {

// The setup text to the file (through a work file renamed into place), or to standard output
// when no file is named. 0, or 1 after "þ ..." when the set-up or the file failed.
int SetupExportRun(const std::string& file);
// Reads and checks the text, prints every change, and unless checkOnly (or nothing changes)
// puts the changes in place. 1 after "krvconf: FILE line N: why" or another failure, else 0.
int SetupLoadRun(const std::string& file, bool checkOnly);

}  // namespace korv::confedit
