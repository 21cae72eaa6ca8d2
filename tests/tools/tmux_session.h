// Runs a program in a detached tmux session on a private server (its socket in a temporary
// directory), types keys and reads the screen. The session's shell records the program's exit code and the terminal modes after it.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/tempdir.h"

namespace korv::test {

class TmuxSession {
 public:
  static bool Available() { return Shell("tmux -V 2>/dev/null").rfind("tmux ", 0) == 0; }

  // environment: extra NAME=value words for the program.
  TmuxSession(int columns, int rows, const std::string& program, const std::string& environment = "")
      : socket_(dir_ / "tmux.socket") {
    std::string after = "rc=$?; stty -a > " + dir_ / "stty" + "; echo $rc > " + dir_ / "rc.tmp" +
                        "; mv " + dir_ / "rc.tmp" + " " + dir_ / "rc" + "; exec sleep 600";
    std::string command = "env -u ESCDELAY -u VIDEO -u LANGUAGE TERM=xterm-256color LANG=C.UTF-8 "
                          "LC_ALL=C.UTF-8 " + environment + " " + program + "; " + after;
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         Quote(command));
  }
  ~TmuxSession() { Tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Screen() { return Tmux("capture-pane -p"); }
  std::string ScreenWithColours() { return Tmux("capture-pane -p -e"); }
  std::string Format(const std::string& format) { return Tmux("display-message -p " + Quote(format)); }
  void Keys(const std::string& keys) { Tmux("send-keys " + keys); }
  void Literal(const std::string& text) { Tmux("send-keys -l " + Quote(text)); }
  void Resize(int columns, int rows) {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  bool WaitFor(const std::function<bool()>& ready) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end;) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; });
  }

  // The program's process: the child of the session's shell.
  pid_t ProgramPid() {
    std::string shell = Format("#{pane_pid}");
    while (!shell.empty() && shell.back() == '\n') shell.pop_back();
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }

  // After the program ended: its exit code (as the shell saw it) and `stty -a`.
  bool WaitForEnd() { return WaitFor([&] { return dir_.Exists("rc"); }); }
  std::string ExitCode() {
    std::string rc = dir_.Read("rc");
    while (!rc.empty() && rc.back() == '\n') rc.pop_back();
    return rc;
  }
  std::string TerminalModes() { return dir_.Read("stty"); }

 private:
  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  static std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  std::string Tmux(const std::string& arguments) {
    return Shell("tmux -S " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
  }

  TempDir dir_;
  std::string socket_;
};

}  // namespace korv::test
