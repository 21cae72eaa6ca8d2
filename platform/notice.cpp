/*
 * Holds two process-wide hooks, a notice sink and a run-time error handler. Without a sink,
 * notices go to standard error through write. RunTimeError calls its handler, prints the message
 * on standard output and exits with the code.
 */
#include "platform/notice.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korv {

namespace {
NoticeSink g_sink = nullptr;
RunTimeErrorHandler g_runTimeError = nullptr;
}  // namespace

void SetNoticeSink(NoticeSink sink) { g_sink = sink; }

void HostNotice(std::string_view text) {
  if (g_sink) {
    g_sink(text);
    return;
  }
  std::string line(text);
  line += '\n';
  (void)!write(2, line.data(), line.size());
}

void SetRunTimeErrorHandler(RunTimeErrorHandler handler) { g_runTimeError = handler; }

void RunTimeError(int code) {
  if (g_runTimeError) g_runTimeError(code);
  std::string line = "Runtime error " + std::to_string(code) + "\n";
  (void)!write(1, line.data(), line.size());
  // _Exit runs no atexit handlers and flushes no streams, which is why the line went out through
  // write.
  std::_Exit(code);
}

}  // namespace korv
