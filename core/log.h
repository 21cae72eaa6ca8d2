// The log: lines appended to the gateway's log file (CR LF, one write per line, or per batch)
// and shown in the log window when a program has one.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// The log file; set from the configuration at start-up.
void LogSetFileName(std::string_view name);
// Appends one line as it is (at most 255 characters).
void LogLine(std::string_view text);
// "hh:mm:ss " + text.
void LogTimed(std::string_view text);
// Nine blanks + text; an empty text writes an empty line.
void LogIndented(std::string_view text);
// Writes what a batch holds, then closes the file.
void LogClose();

// While a batch lives, lines are gathered and go to the file in one write when the outermost
// batch ends: the decisions about one mail stay together, in one system call. Lines of the
// gateway appended meanwhile land before or after the block, never inside a line.
class LogBatch {
 public:
  LogBatch();
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;
};

// The log window: every non-empty line also goes here while a window is set.
using LogWindowFn = void (*)(std::string_view text);
void LogSetWindow(LogWindowFn fn);
LogWindowFn LogWindowCurrent();

// The descriptor of the open log file, or -1.
int LogDescriptor();
// For the crash report: the open log file, or the log file opened with nothing but a system
// call (safe inside a signal handler); -1 when neither works.
int LogOpenForCrash();

}  // namespace korv
