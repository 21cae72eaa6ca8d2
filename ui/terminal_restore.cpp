/*
 * Lets any exit path put the terminal back. Prepare records the terminal modes and the signal
 * handlers before curses changes them; Arm builds the reset bytes from terminfo and installs
 * handlers; EmergencyRestore replays them once. Prepare must run before Arm and Disarm, which
 * reinstall the recorded handlers.
 */
#include "ui/terminal_restore.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace korv {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct termios g_modes;
bool g_haveModes = false;
struct sigaction g_former[kSignalCount];
char g_reset[512];
size_t g_resetLength = 0;
volatile sig_atomic_t g_armed = 0;

void Append(const char* capability) {
  const char* text = tigetstr(capability);
  // A capability the terminal lacks, or one that would overflow the 512-byte buffer, is left out.
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  size_t length = std::strlen(text);
  if (g_resetLength + length > sizeof g_reset) return;
  std::memcpy(g_reset + g_resetLength, text, length);
  g_resetLength += length;
}

// Plain attributes, visible cursor, keypad back in normal mode, the main screen again.
void BuildResetSequence() {
  g_resetLength = 0;
  for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) Append(capability);
}

// Resets the terminal, then lets the signal take the course it had before the screen opened.
void OnSignal(int signal) {
  TerminalEmergencyRestore();
  for (size_t i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal) sigaction(signal, &g_former[i], nullptr);
  // Re-raising under the former action lets the signal end the program, or reach the earlier
  // handler, as it would have done.
  raise(signal);
}

void AtExit() { TerminalEmergencyRestore(); }

}  // namespace

void TerminalRestorePrepare() {
  g_haveModes = tcgetattr(STDIN_FILENO, &g_modes) == 0;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], nullptr, &g_former[i]);
}

void TerminalRestoreArm() {
  static bool exitHooked = false;
  // Registration is retried on a later arm when it failed before.
  if (!exitHooked) exitHooked = std::atexit(AtExit) == 0;
  BuildResetSequence();
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignalCount; ++i)
    if (g_former[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  g_armed = 1;
}

void TerminalRestoreDisarm() {
  g_armed = 0;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_former[i], nullptr);
}

void TerminalEmergencyRestore() {
  if (!g_armed) return;
  // Cleared first so the restore runs at most once, even when both exit and a signal reach it.
  g_armed = 0;
  for (size_t done = 0; done < g_resetLength;) {
    ssize_t n = write(STDOUT_FILENO, g_reset + done, g_resetLength - done);
    // Partial writes are continued; an error stops the loop without a retry.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
}

}  // namespace korv
