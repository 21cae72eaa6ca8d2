// The crash report: fatal signals, uncaught exceptions and run-time I/O errors end here with
// a report on the console and one "!CRASHED!" line in the log. Everything below may run inside
// a signal handler, so it formats into fixed buffers and writes with plain system calls.
#include "shell/crash.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>

#include "platform/notice.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

// Passed as the address when no program counter is known; Location prints it as NIL.
constexpr uintptr_t kNoLocation = ~uintptr_t{0};

char g_banner[128] = "Korvane";  // product and version
char g_version[64] = "";
uintptr_t g_loadBase = 0;
// Report adds this to time() so the log time is local without calling localtime there.
long g_utcOffset = 0;  // seconds east of UTC when the handler was installed
CrashScreenResetFn g_screenReset = nullptr;
// Set by the first report; a fault or signal during a report exits at once with its own code.
std::atomic<bool> g_inCrashReport{false};
// The handlers run on this stack (SA_ONSTACK), so a fault from an exhausted stack can still be
// reported.
alignas(16) char g_altStack[64 * 1024];

// A line assembled without allocation.
class Line {
 public:
  // Every appender stops silently at the end of the 512-byte buffer, so a long line is truncated.
  Line& Add(const char* s) {
    while (*s && len_ < sizeof buf_) buf_[len_++] = *s++;
    return *this;
  }
  Line& Dec(unsigned long v) {
    char tmp[24];
    int n = 0;
    // Digits come out least significant first into tmp and are copied back in reverse. Example:
    // 217 fills tmp with "712" and writes "217".
    do tmp[n++] = char('0' + v % 10); while ((v /= 10) && n < 24);
    while (n && len_ < sizeof buf_) buf_[len_++] = tmp[--n];
    return *this;
  }
  Line& Hex4(unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    // Writes exactly four upper-case hex digits, high nibble first: 0x1A3 gives "01A3".
    for (int shift = 12; shift >= 0 && len_ < sizeof buf_; shift -= 4) buf_[len_++] = digits[(v >> shift) & 15];
    return *this;
  }
  // Meant for 0 to 99; Report uses it for hours, minutes and seconds.
  Line& TwoDigits(long v) {
    if (len_ + 2 <= sizeof buf_) {
      buf_[len_++] = char('0' + v / 10);
      buf_[len_++] = char('0' + v % 10);
    }
    return *this;
  }
  void WriteTo(int fd) const {
    if (fd < 0) return;
    size_t done = 0;
    // Retries partial writes; an error or a zero-length write abandons the rest.
    while (done < len_) {
      ssize_t n = write(fd, buf_ + done, len_ - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

 private:
  char buf_[512];
  size_t len_ = 0;
};

// Copies at most size-1 bytes and always terminates the result, so size must be nonzero.
void Copy(char* dst, size_t size, std::string_view src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// Shows the address as an offset from the load base, split into 16-bit halves. Example: base
// 0x400000 and address 0x412345 give "0001:2345". An unknown address, or one below the base,
// prints NIL.
Line& Location(Line& l, uintptr_t address) {
  if (address == kNoLocation || address < g_loadBase) return l.Add("NIL");
  auto offset = static_cast<uint32_t>(address - g_loadBase);
  return l.Hex4(offset >> 16).Add(":").Hex4(offset & 0xFFFF);
}

void Colour(Line& l, bool tty, const char* code) {
  if (tty) l.Add(code);
}

[[noreturn]] void Report(int error, uintptr_t address) {
  // exchange returns the old value, so only the first caller reports; a later caller exits with
  // its own code.
  if (g_inCrashReport.exchange(true)) _exit(error);
  if (g_screenReset) g_screenReset();
  // Colour codes are added only when standard output is a terminal.
  const bool tty = isatty(1);
  Line head;
  Colour(head, tty, "\x1b[0m\x1b[1;37m");
  head.Add(g_banner).Add("\n\n");
  Colour(head, tty, "\x1b[0;37m");
  head.Add("The program had to abort due to an unresolvable error.\n")
      .Add("Please write down the information listed below, including\n")
      .Add("the version number of this program and as much information\n")
      .Add("as possible of what the program was doing at the time of\n")
      .Add("the crash, and send this information the authors.\n\n");
  head.WriteTo(1);

  Line err;
  Colour(err, tty, "\x1b[1;33m");
  Location(err.Add("Error: ").Dec(unsigned(error)).Add("@"), address).Add("\n");
  Colour(err, tty, "\x1b[0;37m");
  err.WriteTo(1);

  // Gives seconds into the local day; the double modulo keeps the result in 0..86399 even for a
  // negative now. Example: 3725 gives 01:02:05.
  long now = static_cast<long>(time(nullptr)) + g_utcOffset;
  long secs = ((now % 86400) + 86400) % 86400;
  Line log;
  log.TwoDigits(secs / 3600).Add(":").TwoDigits(secs / 60 % 60).Add(":").TwoDigits(secs % 60);
  Location(log.Add(" !CRASHED! Report this code: ").Dec(unsigned(error)).Add("@"), address);
  log.Add(" (").Add(g_version).Add(")\r\n");
  // A negative descriptor from LogOpenForCrash makes WriteTo skip the log line.
  log.WriteTo(LogOpenForCrash());

  Line tail;
  tail.Add("\nThis error information has been written to the logfile.\n\n\n");
  if (tty) tail.Add("\x1b[0m");
  tail.WriteTo(1);
  _exit(error);
}

// Integer division gives 200, integer overflow 215, other floating-point signals 207, abort 217,
// and bus or illegal-instruction signals 216.
int SignalError(int sig, const siginfo_t* info, const ucontext_t* uc) {
  switch (sig) {
    case SIGFPE:
      if (info->si_code == FPE_INTDIV) return 200;
      if (info->si_code == FPE_INTOVF) return 215;
      return 207;
    case SIGSEGV: {
      // A fault just below the stack pointer is the stack running out.
      auto sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
      auto fault = reinterpret_cast<uintptr_t>(info->si_addr);
      // A fault address within 64 KiB on either side of the stack pointer gives 202; any other
      // segmentation fault gives 216.
      if (fault + 65536 >= sp && fault <= sp + 65536) return 202;
      return 216;
    }
    case SIGABRT: return 217;
    default: return 216;  // SIGBUS, SIGILL
  }
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  // The reported location is the x86-64 instruction pointer at the fault.
  auto pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  Report(SignalError(sig, info, uc), pc);
}

void OnTerminate() {
  int error = 217;
  // Terminating with no active exception, or with any exception other than bad_alloc, reports 217;
  // bad_alloc reports 203.
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      error = 203;
    } catch (...) {
    }
  }
  Report(error, kNoLocation);
}

void OnRunTimeError(int code) { Report(code, kNoLocation); }

}  // namespace

void SetCrashScreenReset(CrashScreenResetFn fn) { g_screenReset = fn; }

// Prepares, outside any handler, everything Report reads: the banner "product version" cut to 127
// characters, the version, the module load base from dladdr, and the UTC offset.
void InstallCrashHandler(std::string_view product, std::string_view version) {
  char banner[128];
  Copy(banner, sizeof banner, product);
  size_t n = std::strlen(banner);
  // The version is added only if the product leaves room for the blank and a terminator.
  if (n + 1 < sizeof banner) {
    banner[n] = ' ';
    Copy(banner + n + 1, sizeof banner - n - 1, version);
  }
  std::memcpy(g_banner, banner, sizeof banner);
  Copy(g_version, sizeof g_version, version);

  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InstallCrashHandler), &info) && info.dli_fbase)
    g_loadBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
  time_t t = time(nullptr);
  struct tm tm {};
  localtime_r(&t, &tm);
  g_utcOffset = tm.tm_gmtoff;

  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  // SA_RESETHAND restores the default action after the first delivery, so a fault inside the
  // handler is not caught again.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
  std::set_terminate(OnTerminate);
  SetRunTimeErrorHandler(OnRunTimeError);
}

}  // namespace korv
