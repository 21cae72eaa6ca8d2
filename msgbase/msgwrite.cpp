/*
 * Builds the stored text of the current message and writes *.MSG files. MsgWriteMessage writes the
 * header and that text into a fresh .$$$ work file and flushes it. Only then is the work file
 * renamed to number.MSG without replacing anything; on any failure it is removed. MsgUpdateLinks
 * patches the two link words of an existing file at their header offsets.
 */
#include "msgbase/msgwrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "runtime/msgtext.h"
#include "runtime/msgtext_trash.h"

namespace korv {

namespace {

constexpr uint8_t kShortFile = 100;

void AppendLines(std::string& out, const LineList& list, bool controlOnly) {
  for (const std::string& line : list) {
    // From the kludges only lines starting with ^A (0x01) are taken, empty ones skipped; body and
    // trailer lines are copied whether empty or not.
    if (controlOnly && (line.empty() || line[0] != '\001')) continue;
    // A NUL inside the text would end it for every reader.
    std::remove_copy(line.begin(), line.end(), std::back_inserter(out), '\0');
  }
}

bool WriteWhole(int fd, const MsgHeader& header, const std::string& text) {
  return WriteAll(fd, header.bytes.data(), header.bytes.size()) && WriteAll(fd, text.data(), text.size()) &&
         FlushFd(fd);
}

bool Fail(std::string_view text, IoDirection dir = IoDirection::Write) {
  ReportDosError(DosErrorFromErrno(errno, dir), text);
  return false;
}

bool WriteWord(int fd, uint32_t offset, uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return PwriteAll(fd, b, 2, offset);
}

}  // namespace

std::string MsgText() {
  const CurrentMessage& m = Msg();
  std::string text;
  AppendLines(text, m.kludges, true);
  AppendLines(text, m.body, false);
  AppendLines(text, m.trailer, false);
  // NULs were stripped from every line, so this appended byte is the only NUL and marks the end of
  // the text.
  text += '\0';
  return text;
}

bool MsgWriteMessage(std::string_view directory, uint16_t number, const MsgHeader& header) {
  const std::string dir = MsgDirectory(directory);
  const std::string target = dir + MsgFileName(number);
  std::string work;
  int fd = CreateSerialFile(dir, ".$$$", work);
  if (fd < 0) return Fail("[MsgWriteMessage] Unable to create " + work);
  // Written under a work name first, so no reader ever sees half a message.
  bool ok = WriteWhole(fd, header, MsgText());
  // errno is saved before close and after the rename, then restored after RemoveFile, so Fail
  // reports the step that failed.
  int err = errno;
  close(fd);
  if (ok) {
    ok = RenameNoReplace(work, target);
    err = errno;
  }
  if (ok) return true;
  RemoveFile(work);
  errno = err;
  return Fail("[MsgWriteMessage] Unable to store " + target);
}

bool MsgUpdateLinks(std::string_view directory, std::string_view name, uint16_t replyTo, uint16_t nextReply) {
  const std::string file = MsgDirectory(directory) + std::string(name);
  int fd = OpenExisting(file);
  if (fd < 0) return Fail("[Link/UpdateMessage] Unable to open " + file, IoDirection::Read);
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  // Writing the words at their offsets would extend a file shorter than the header, so such a file
  // is refused with the short-file code 100 instead.
  if (ok && (!S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(msghdr::kSize))) {
    close(fd);
    ReportDosError(kShortFile, "[Link/UpdateMessage] Unable to update " + file);
    return false;
  }
  // When fstat failed, ok is already false and no word is written; the saved errno goes to the
  // report.
  ok = ok && WriteWord(fd, msghdr::ReplyTo, replyTo) && WriteWord(fd, msghdr::NextReply, nextReply);
  int err = errno;
  close(fd);
  errno = err;
  // Fail always returns false, so the result equals ok.
  return ok || Fail("[Link/UpdateMessage] Unable to update " + file);
}

}  // namespace korv
