#include "core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/hostfile.h"
#include "platform/notice.h"

namespace korv {

namespace {

constexpr size_t kMaxLine = 255;

std::string g_fileName = "KORVANE.LOG";
int g_fd = -1;
bool g_tried = false;  // an open failed: stay silent until the name changes or LogClose
LogWindowFn g_window = nullptr;
int g_batchDepth = 0;
std::string g_pending;  // the lines of the open batch
char g_crashPath[4096] = "";  // the host path, resolved ahead so a crash needs no allocation

std::string TwoDigits(int v) {
  char buf[3] = {char('0' + v / 10 % 10), char('0' + v % 10), 0};
  return buf;
}

bool OpenLog() {
  if (g_fd < 0 && !g_tried) {
    g_fd = OpenAppend(g_fileName);
    g_tried = g_fd < 0;
  }
  return g_fd >= 0;
}

void WritePending() {
  if (!g_pending.empty() && OpenLog()) WriteAll(g_fd, g_pending.data(), g_pending.size());
  g_pending.clear();
}

}  // namespace

namespace {

// The host layer's notices go where every other message of a logging program goes (the log file,
// and the log window on the screen), never to standard error under the screen.
void LogNotice(std::string_view text) {
  static bool inside = false;  // a notice raised while the log itself is written
  if (inside) return;
  inside = true;
  LogTimed(text);
  inside = false;
}

}  // namespace

void LogSetFileName(std::string_view name) {
  SetNoticeSink(LogNotice);
  LogClose();
  g_fileName = std::string(name);
  std::string host;
  bool exists = false;
  g_crashPath[0] = 0;
  if (LocateFile(g_fileName, host, exists) && host.size() < sizeof g_crashPath)
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s", host.c_str());
}

void LogLine(std::string_view text) {
  if (text.size() > kMaxLine) text = text.substr(0, kMaxLine);
  if (g_batchDepth > 0) {
    g_pending.append(text);
    g_pending += "\r\n";
  } else if (OpenLog()) {
    // One write per line, so lines of the gateway appended meanwhile are never split.
    std::string line(text);
    line += "\r\n";
    WriteAll(g_fd, line.data(), line.size());
  }
  if (g_window && !text.empty()) g_window(text);
}

void LogTimed(std::string_view text) {
  LocalTime now = LocalNow();
  std::string line = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + " ";
  line += text;
  LogLine(line);
}

void LogIndented(std::string_view text) {
  if (text.empty()) {
    LogLine("");
    return;
  }
  std::string line(9, ' ');
  line += text;
  LogLine(line);
}

void LogClose() {
  WritePending();
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_tried = false;
}

LogBatch::LogBatch() { ++g_batchDepth; }

LogBatch::~LogBatch() {
  if (--g_batchDepth == 0) WritePending();
}

void LogSetWindow(LogWindowFn fn) { g_window = fn; }
LogWindowFn LogWindowCurrent() { return g_window; }

int LogDescriptor() { return g_fd; }

int LogOpenForCrash() {
  if (g_fd >= 0 || !g_crashPath[0]) return g_fd;
  g_fd = open(g_crashPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  return g_fd;
}

}  // namespace korv
