// Giving the terminal back clean when the program ends in any way: normal close, exit,
// SIGTERM, SIGHUP and SIGINT.
#pragma once

namespace korv {

// Before the terminal library starts: remembers the terminal modes and the signal handlers.
void TerminalRestorePrepare();
// Once it runs: prepares the reset sequence and takes over the signals and the exit path.
void TerminalRestoreArm();
// After a normal close: gives the signals back to their former handlers.
void TerminalRestoreDisarm();
// Resets the terminal with write() and tcsetattr() only, so a signal handler (such as a crash
// report) may call it; does nothing unless armed.
void TerminalEmergencyRestore();

}  // namespace korv
