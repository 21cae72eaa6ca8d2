/*
 * Runs the setup export and load commands: both open the configuration and databases as they are
 * and read the set-up into a SetupState. A load reads and parses the file before opening anything,
 * then plans every change and prints one line per change. It commits only when the run is not a
 * check and something changes.
 */
#include "confedit/setup_run.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "confedit/setup_commit.h"
#include "confedit/setup_export.h"
#include "confedit/setup_plan.h"
#include "platform/cp437.h"
#include "platform/swap.h"
#include "tdb/config.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

// The set-up as it is: nothing missing is created, as for the area exports.
bool OpenSetup() {
  if (ConfigLoad(ConfigUser::Reader) && DbOpenAll(DbUser::Utility, Config().systemPath)) return true;
  // Closing after a failed open leaves no base open from a partial start.
  DbCloseAll();
  ConsoleWrite("\n\xFE Unable to open/create configuration files\n");
  return false;
}

// The text is UTF-8 already; it goes out as it is.
void Print(const std::string& utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

int Refuse(const std::string& file, const SetupProblem& problem) {
  const std::string where = problem.line > 0 ? " line " + std::to_string(problem.line) : "";
  std::fprintf(stderr, "krvconf: %s%s: %s; nothing was changed\n", file.c_str(), where.c_str(), problem.text.c_str());
  return 1;
}

bool ReadText(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

int SetupExportRun(const std::string& file) {
  if (!OpenSetup()) return 1;
  const std::string text = SetupExportText(SetupReadState());
  // The databases are closed before the text is written, so a failing write leaves none open.
  DbCloseAll();
  if (file.empty()) return Print(text), 0;
  if (WriteFileWhole(file, text)) return 0;
  ConsoleWrite("\xFE Cannot write " + file + "\n");
  return 1;
}

int SetupLoadRun(const std::string& file, bool checkOnly) {
  std::string text;
  std::vector<SetupSection> sections;
  SetupProblem problem;
  if (!ReadText(file, text)) return Refuse(file, {0, "cannot be read"});
  if (!SetupRead(text, sections, problem)) return Refuse(file, problem);
  if (!OpenSetup()) return 1;
  const SetupState state = SetupReadState();
  SetupPlan plan;
  if (!SetupMakePlan(sections, state, plan, problem)) return DbCloseAll(), Refuse(file, problem);
  for (const std::string& line : plan.changes) Print(line + "\n");
  if (checkOnly || plan.changes.empty()) {
    DbCloseAll();
    Print(plan.changes.empty() ? "Nothing to change\n" : "Checked; nothing was changed (--check)\n");
    return 0;
  }
  std::string why;
  // A commit failure carries no line, as it belongs to no part of the text.
  if (!SetupCommit(plan, state, why)) return Refuse(file, {0, why});
  Print(std::to_string(plan.changes.size()) + " changes made\n");
  return 0;
}

}  // namespace korv::confedit
