/*
 * Keeps a tally for the integrity check in two file-wide counters: problems, raised by each
 * CheckProblem, and unread, raised for each file the check could not read. CheckReset zeroes both.
 * AreaCheck copies them when it is built, so its Summary counts only what was found since.
 * CheckExitCode turns the tally into an exit code, and an unread file outranks damage.
 */
#include "util/check_report.h"

#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/log.h"
#include "msgbase/base_rewrite.h"
#include "platform/hostfile.h"

namespace korv::util {

namespace {

uint32_t problems = 0, unread = 0;

}  // namespace

void CheckReset() {
  problems = 0;
  unread = 0;
}

void CheckProblem(std::string_view file, std::string_view where, std::string_view what, std::string_view repair) {
  ++problems;
  std::string line = "[Check] " + std::string(file);
  if (!where.empty()) line += " " + std::string(where);
  LogTimed(line + ": " + std::string(what) + "; " + std::string(repair));
}

void CheckUnreadable(std::string_view file) {
  // errno is read here, so this must be called right after the failed open or read.
  ReportDosError(DosErrorFromErrno(errno), "[Check] Unable to read " + std::string(file));
  CheckNotRead();
}

void CheckNotRead() { ++unread; }

bool CheckOpens(std::string_view file) {
  const int fd = OpenForReading(file);
  if (fd < 0) {
    CheckUnreadable(file);
    return false;
  }
  close(fd);
  return true;
}

bool CheckSwapPending(std::string_view base) {
  const std::string intent = BaseSwapIntent(base);
  if (!PathExists(intent)) return false;
  // An interrupted rewrite counts as a problem, so the exit code reports damage.
  CheckProblem(intent, "", "a rewrite of the base was interrupted", "the next INDEX, LINK or PURGE completes it");
  return true;
}

uint32_t CheckProblems() { return problems; }

int CheckExitCode() { return unread ? kCheckFailed : problems ? kCheckDamaged : kCheckSound; }

AreaCheck::AreaCheck(std::string_view area) : area_(area), problemsBefore_(problems), unreadBefore_(unread) {}

void AreaCheck::Summary(uint32_t messages) const {
  const uint32_t found = problems - problemsBefore_;
  std::string verdict = found == 0 ? "sound" : std::to_string(found) + (found == 1 ? " problem" : " problems");
  // With 2 problems and an unread file the verdict is "2 problems, not read to its end". With no
  // problems it is just "not read to its end".
  if (unread != unreadBefore_) verdict = (found ? verdict + ", " : "") + "not read to its end";
  LogIndented(area_ + ": " + std::to_string(messages) + " messages, " + verdict);
}

}  // namespace korv::util
