// The shrink keeps the file's identity, because the gateway may hold it open and append to it:
// the kept part is built in a work file beside it, whatever was appended meanwhile is added,
// and then the file itself is truncated and written again in one write. A marker file beside
// the work file says that the rewrite has begun; a shrink killed after that is finished by the
// next one, which starts from the work file.
#include "util/shrink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "core/log.h"
#include "tdb/config.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/screen.h"
#include "ui/write.h"
#include "util/shrink_plan.h"

namespace korv::util {

namespace {

struct Texts {
  const char* workName;
  const char* cannotOpen;     // + name + " (error n)"
  const char* cannotCreate;   // + " (error n)"
  const char* cannotErase;
  const char* cannotRename;
  const char* shrunk;         // + days + " history days"
  const char* nothingToDo;
  ShrinkPlan (*plan)(std::string_view, int, Today);
};

const Texts kLog = {"KRVLOG.$$$", "Cannot open logfile ", "Cannot create temporary logfile KRVLOG.$$$",
                    "Cannot erase old logfile", "Cannot rename temporary logfile",
                    "Shrinked the logfile to ", "Shrinking the logfile (nothing to do)", PlanLogShrink};
const Texts kStatistics = {"KRVSTA.$$$", "Cannot open statistics file ", "Cannot create temporary logfile KRVSTA.$$$",
                           "Cannot erase old statistics file", "Cannot rename temporary file",
                           "Shrinked the statistics file to ", "Shrinking the statistics file (nothing to do)",
                           PlanStatisticsShrink};

std::string Code(int err) { return std::to_string(DosErrorFromErrno(err)); }

class Shrinker {
 public:
  Shrinker(const Texts& texts, bool interactive, uint8_t days, std::string file)
      : t_(texts), interactive_(interactive), days_(days), file_(std::move(file)) {
    auto sep = LastSeparator(file_);
    std::string dir = sep == std::string::npos ? std::string() : file_.substr(0, sep + 1);
    work_ = dir + t_.workName;
    marker_ = work_.substr(0, work_.size() - 1) + "S";
  }
  void Run();

 private:
  void Tell(const std::string& text) {
    if (interactive_) MessageShow(text);
    else LogTimed(text);  // a batch run has nobody to show a box to
  }
  void Status(const std::string& text) { WriteAt(36, 10, text); }
  bool FinishInterrupted();
  bool Shrink();
  bool CatchUp(int source, int work, off_t& copied);
  bool Rewrite(int source, int work, off_t copied);

  const Texts& t_;
  bool interactive_;
  uint8_t days_;
  std::string file_, work_, marker_;
};

bool ReadAll(int fd, off_t from, std::string& out) {
  out.clear();
  char buf[65536];
  for (off_t pos = from;;) {
    ssize_t n = pread(fd, buf, sizeof buf, pos);
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, size_t(n));
    pos += n;
  }
}

// Copies what was appended to the source since `copied` to the end of the work file.
bool Shrinker::CatchUp(int source, int work, off_t& copied) {
  std::string more;
  if (!ReadAll(source, copied, more)) return false;
  copied += off_t(more.size());
  return WriteAll(work, more.data(), more.size());
}

// The file's byte-0 lock, which the gateway takes to append: held from the last catch-up to the
// rewrite, so no line appended in between is cut away. Retried for a while.
bool LockForRewrite(int source) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (LockFirstByte(source)) return true;
    usleep(100000);
  }
  return false;
}

// Truncates the file and writes the work file's contents into it in one write, under the file's
// lock, with everything appended up to then.
bool Shrinker::Rewrite(int source, int work, off_t copied) {
  if (!CatchUp(source, work, copied) || !FlushFd(work)) return false;
  if (!LockForRewrite(source)) {
    Tell(std::string(t_.cannotErase) + " (error 33): " + file_ + " stays locked by another program");
    RemoveFile(work_);
    return false;
  }
  int marker = CreateFile(marker_, CreateMode::Replace);
  bool ok = marker >= 0 && FlushFd(marker) && FlushDirectoryOf(marker_);
  if (marker >= 0) close(marker);
  std::string kept;
  ok = ok && CatchUp(source, work, copied) && FlushFd(work) && ReadAll(work, 0, kept);
  if (!ok || ftruncate(source, 0) != 0) {
    // The file is untouched: without the marker the next shrink starts afresh.
    Tell(std::string(t_.cannotErase) + " (error " + Code(errno) + ")");
    RemoveFile(marker_);
    RemoveFile(work_);
    UnlockFirstByte(source);
    return false;
  }
  ok = WriteAll(source, kept.data(), kept.size()) && FlushFd(source);
  UnlockFirstByte(source);
  if (!ok) {
    Tell(std::string(t_.cannotRename) + " (error " + Code(errno) + ")");
    return false;
  }
  RemoveFile(marker_);
  RemoveFile(work_);
  return true;
}

// A shrink killed while rewriting the file: the file holds either the whole work file (and
// maybe newer lines) or only lines appended after it was truncated.
bool Shrinker::FinishInterrupted() {
  if (!PathExists(work_)) return true;
  if (!PathExists(marker_)) {
    RemoveFile(work_);  // killed before the file itself was touched: it is whole
    return true;
  }
  int source = OpenExisting(file_), work = OpenExisting(work_);
  bool ok = false;
  std::string kept, now;
  if (source >= 0 && work >= 0 && ReadAll(work, 0, kept) && ReadAll(source, 0, now)) {
    ok = now.compare(0, kept.size(), kept) == 0 && now.size() >= kept.size();
    if (!ok) {
      fcntl(source, F_SETFL, O_APPEND);
      ok = ftruncate(source, 0) == 0 && WriteAll(source, (kept + now).data(), kept.size() + now.size()) &&
           FlushFd(source);
    }
  }
  if (source >= 0) close(source);
  if (work >= 0) close(work);
  if (ok) {
    RemoveFile(marker_);
    RemoveFile(work_);
  }
  return ok;
}

bool Shrinker::Shrink() {
  int source = OpenExisting(file_);
  if (source < 0) {
    Tell(t_.cannotOpen + file_ + " (error " + Code(errno) + ")");
    return false;
  }
  fcntl(source, F_SETFL, O_APPEND);
  int work = CreateFile(work_, CreateMode::Replace);
  if (work < 0) {
    Tell(std::string(t_.cannotCreate) + " (error " + Code(errno) + ")");
    close(source);
    return false;
  }
  std::string content;
  bool ok = ReadAll(source, 0, content);
  LocalTime now = LocalNow();
  ShrinkPlan plan = t_.plan(content, days_, Today{now.month, now.day});
  if (!plan.keepingFrom.empty()) WriteAt(36, 9, plan.keepingFrom.substr(0, 22));
  if (ok && plan.nothingToDo) {
    close(work);
    close(source);
    RemoveFile(work_);
    Status("Done (nothing changed)");
    LogTimed(t_.nothingToDo);
    return true;
  }
  Status("Copying...  ");
  std::string kept = plan.head + content.substr(plan.tailFrom);
  ok = ok && WriteAll(work, kept.data(), kept.size()) && Rewrite(source, work, off_t(content.size()));
  close(work);
  close(source);
  if (!ok) return false;
  Status("Done        ");
  LogTimed(t_.shrunk + std::to_string(days_) + " history days");
  return true;
}

void Shrinker::Run() {
  LogClose();
  KeyHelpSave();
  KeyHelpShow(" Please wait...");
  AreaSave(20, 7, 40, 5);
  BoxOpen(role::kWindow, frame::kSingle, 20, 7, 40, 5);
  WriteAt(22, 8, "History keep:");
  WriteAt(22, 9, "Keeping from:");
  WriteAt(22, 10, "Status:");
  WriteAt(36, 8, std::to_string(days_) + " days");
  Status("Searching...");
  ScreenFlush();
  if (FinishInterrupted()) Shrink();
  LogClose();
  if (interactive_) {
    KeyHelpShow(" Press ^any key~ to continue...");
    KeyRead();
  }
  AreaRestore();
  KeyHelpRestore();
}

// The statistics file: the log file's full name with the extension ".STA".
std::string StatisticsFile() {
  std::string name = Config().logFileName;
  if (!IsDosForm(name) && (name.empty() || name[0] != '/')) name = CurrentDirectory() + name;
  auto sep = LastSeparator(name);
  auto dot = name.rfind('.');
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.erase(dot);
  return name + ".STA";
}

}  // namespace

void ShrinkLog(bool interactive, uint8_t daysToKeep) {
  Shrinker(kLog, interactive, daysToKeep, Config().logFileName).Run();
}

void ShrinkStatistics(bool interactive, uint8_t daysToKeep) {
  Shrinker(kStatistics, interactive, daysToKeep, StatisticsFile()).Run();
}

}  // namespace korv::util
