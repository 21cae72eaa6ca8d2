/*
 * Turns the argument list into a CommandLine, whose first word chooses the action without regard
 * to letter case and whose second word is the file. An empty list leaves the Desktop action; a
 * word matching no command gives Unknown, with the word kept as typed for UnknownOptionText.
 */
#include "confedit/commandline.h"

#include "core/text.h"

namespace korv::confedit {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  if (args.empty()) return cl;
  cl.word = args[0];
  if (args.size() > 1) cl.file = args[1];
  // Upper-cased once so "export_squish" and "EXPORT_SQUISH" both match; cl.word keeps the typed
  // form.
  const std::string w = UpperText(cl.word);
  if (w == "?" || w == "HELP" || w == "-H" || w == "-?") cl.action = Action::Usage;
  else if (w == "EXPORT_SQUISH") cl.action = Action::ExportSquish;
  else if (w == "EXPORT_AREAS") cl.action = Action::ExportAreas;
  else if (w == "IGNORE_SYSTEMDIR") cl.action = Action::IgnoreSystemDir;
  else if (w == "SHOW") cl.action = Action::Show;
  else if (w == "SETUP_EXPORT") cl.action = Action::SetupExport;
  else if (w == "SETUP_LOAD") cl.action = Action::SetupLoad;
  else cl.action = Action::Unknown;
  // Only SETUP_LOAD takes "--check": then the file moves to the third argument, empty when there
  // is none. {"setup_load", "--check", "x.cfg"} gives check true and file "x.cfg".
  if (cl.action == Action::SetupLoad && cl.file == "--check") {
    cl.check = true;
    cl.file = args.size() > 2 ? args[2] : "";
  }
  return cl;
}

std::string UsageText() {
  const std::string bullet = "\xFE";
  return "Starting the program without any command line parameters will give a desktop\n"
         "with menu from which you can choose any of the options shown below.\n"
         "\n"
         "Usage: KRVCONF [command]\n"
         "\n" +
         bullet + " ?                           Show this information.\n"
         "\n" +
         bullet + " EXPORT_SQUISH [<filename>]  Exports to SQUISH.CFG in the current directory\n"
         "                              or to <filename> if you define one.\n"
         "\n" +
         bullet + " EXPORT_AREAS [<filename>]   Exports to AREAS.BBS in the current directory\n"
         "                              or to <filename> if you define one.\n"
         "\n" +
         bullet + " IGNORE_SYSTEMDIR            Ignore system directory in KRVCFG.TDB and load\n"
         "                              the databases from current directory instead.\n";
}

std::string UnknownOptionText(const std::string& word) {
  // The word is quoted as typed, not upper-cased.
  return "Unknown commandline option \"" + word + "\" found.\n";
}

}  // namespace korv::confedit
