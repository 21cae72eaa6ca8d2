/*
 * Diverts the current message to a file once it grows too large. MsgsTrashStart creates a new
 * serial-named file in the oversized directory, writes a banner, the header fields or internet
 * headers, the kludges and the body collected so far, and marks trashing active. MsgsTrashWrite
 * then appends each further line, and MsgsTrashEnd closes the file and resets the state. All three
 * share one file-scoped Trash record; a failed write closes the file, so later writes are skipped
 * while trashing stays active.
 */
#include "runtime/msgtext_trash.h"

#include <unistd.h>

#include <cerrno>

#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "core/failure.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "core/text.h"

namespace korv {

namespace {

constexpr int kSerialTries = 1000;
const std::string kRule = std::string(79, '-') + "\r\n";

struct Trash {
  bool active = false;
  int fd = -1;  // -1 once a write failed: the rest of the message is dropped
  std::string name;
};
Trash g_trash;

std::string HeaderPart(const CurrentMessage& m) {
  std::string out = kRule + kProductName + " " + kVersion + "\r\n" + kRule;
  if (m.kind == kInternetMessage) return out + ListAsTextLines(m.headers);
  out += "From: " + m.fromName.str() + "," + FtnAddrToStr(m.fromAddress) + "\r\n";
  out += "To  : " + m.toName.str() + "," + FtnAddrToStr(m.toAddress) + "\r\n";
  out += "Subj: " + m.subject.str() + "\r\n";
  out += "Date: " + m.date.str() + "\r\n";
  return out + kRule + ListAsTextLines(m.kludges);
}

void Write(const std::string& text) {
  // Nothing is written once the descriptor is gone. A failed write is reported once, and because
  // fd is then cleared, every later call returns at the first test.
  if (g_trash.fd < 0 || WriteAll(g_trash.fd, text.data(), text.size())) return;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write),
                 "[MsgsAddLineTo] Unable to write to trash file " + g_trash.name);
  close(g_trash.fd);
  g_trash.fd = -1;
}

}  // namespace

int CreateSerialFile(std::string_view prefix, std::string_view extension, std::string& name) {
  // Each try takes a fresh serial. Only a name that already exists leads to another try; any other
  // failure returns -1 at once, and after 1000 taken names the call gives up with -1.
  for (int i = 0; i < kSerialTries; ++i) {
    name = std::string(prefix) + FtnNextSerial() + std::string(extension);
    int fd = CreateFile(name, CreateMode::Exclusive);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool MsgsTrashing() { return g_trash.active; }

void MsgsTrashStart() {
  std::string dir = WithTrailingSeparator(TrimRight(Config().record.Text(cfg::OversizedPath)));
  std::string name;
  int fd = CreateSerialFile(dir, "", name);
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write),
                   "[MsgsAddLineTo] Unable to open trash file for oversized message!");
    return;
  }
  // Trashing becomes active only once the file exists; on failure g_trash is untouched and
  // MsgsTrashing stays false.
  g_trash = Trash{true, fd, name};
  LogTimed("Out of memory. Trashing message to " + name);
  const CurrentMessage& m = Msg();
  Write(HeaderPart(m) + ListAsTextLines(m.body));
}

void MsgsTrashWrite(std::string_view line) { Write(LineAsTextLines(line)); }

void MsgsTrashEnd() {
  if (g_trash.fd >= 0) close(g_trash.fd);
  g_trash = Trash{};
}

}  // namespace korv
