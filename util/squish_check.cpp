/*
 * Checks one Squish area without writing to it: first the data file's base header, then the
 * message and free chains walked frame by frame, then the index records against the message
 * chain's frames in order. Each problem is reported with its file, a place and a suggested repair
 * command. A damaged header ends the check, and a broken message chain skips the count and index
 * checks. The number of messages reached on the message chain goes to the area's summary.
 */
#include "util/squish_check.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/text.h"
#include "msgbase/squish_layout.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_index.h"
#include "msgbase/squish_walk.h"
#include "platform/hostfile.h"
#include "util/check_report.h"

namespace korv::util {

namespace {

struct SquishFiles {
  std::string base, sqd, sqi;
  // The destructor closes it, so no early return of CheckBase leaves it open.
  int fd = -1;
  SquishBaseHeader header;
  ~SquishFiles() {
    if (fd >= 0) close(fd);
  }
};

std::string At(uint32_t offset) { return "at offset " + std::to_string(offset); }

// The frames of a chain in order; false when the walk met damage (reported).
bool WalkChain(const SquishFiles& f, SquishChain chain, std::vector<uint32_t>& frames, Progress* progress) {
  const bool messages = chain == SquishChain::Messages;
  // Frames are followed only below the smaller of the header's end-of-frames field and the real
  // file size.
  const uint64_t limit = std::min<uint64_t>(f.header.Dword(sqbase::EndFrame), FileSize(f.fd));
  SquishWalker walk(f.fd, limit, f.header.Dword(messages ? sqbase::FirstFrame : sqbase::FirstFree), chain, f.base);
  SquishFrame frame;
  while (walk.Next(frame)) {
    frames.push_back(frame.offset);
    // A frame with a wrong identifier is reported but still counted and walked past.
    if (frame.badId) CheckProblem(f.sqd, At(frame.offset), "frame with a wrong identifier", repair::kBackup);
    if (progress) progress->AddDone();
  }
  const char* name = messages ? "message chain" : "free chain";
  if (walk.Damaged()) {
    const uint32_t last = frames.empty() ? 0 : frames.back();
    CheckProblem(f.sqd, frames.empty() ? "at its start" : "after the frame " + At(last),
                 std::string(name) + " leaves the frames or loops", messages ? repair::kBackup : repair::kPurge);
    return false;
  }
  const uint32_t lastField = f.header.Dword(messages ? sqbase::LastFrame : sqbase::LastFree);
  // An empty chain needs 0 in the header's last field; otherwise the last frame reached must match
  // that field exactly.
  if ((frames.empty() ? 0 : frames.back()) != lastField) {
    CheckProblem(f.sqd, "header", std::string("last frame of the ") + name + " is not " + At(lastField),
                 messages ? repair::kBackup : repair::kPurge);
    return false;
  }
  return true;
}

void CheckIndex(const SquishFiles& f, const std::vector<uint32_t>& frames) {
  if (!PathExists(f.sqi)) return CheckProblem(f.sqi, "", "index file missing", repair::kIndex);
  if (!CheckOpens(f.sqi)) return;
  if (FileSize(f.sqi) % sqidx::kSize != 0)
    return CheckProblem(f.sqi, "", "index file ends in a partial record", repair::kIndex);
  SquishIndex index;
  if (!index.Load(f.sqi, f.base)) return CheckNotRead();  // reported by the load
  const auto& records = index.Records();
  // Records and frames are compared pairwise up to the shorter list. The first mismatch is
  // reported and ends the check; otherwise differing counts are reported.
  for (size_t i = 0; i < records.size() && i < frames.size(); ++i) {
    const uint32_t named = records[i].frameOffset;
    if (named != frames[i])
      return CheckProblem(f.sqi, "record " + std::to_string(i + 1),
                          "names the frame " + At(named) + ", the message chain has " + At(frames[i]), repair::kIndex);
  }
  if (records.size() != frames.size())
    CheckProblem(f.sqi, "", std::to_string(records.size()) + " records for " + std::to_string(frames.size()) + " messages",
                 repair::kIndex);
}

// INDEX sets the counts to the messages found and ends the frames where the file does; header
// damage beyond that has no command to mend it.
const char* HeaderRepair(SquishBaseHeader h, uint64_t fileSize) {
  // h is a copy: the fields INDEX would set are set here to see whether any header problem would
  // remain. An end of 5000 in a 4000-byte file becomes 4000.
  h.SetDword(sqbase::EndFrame, uint32_t(std::min<uint64_t>(h.Dword(sqbase::EndFrame), fileSize)));
  // The count becomes 1 or 0, by whether a first frame exists.
  h.SetDword(sqbase::NumMsgs, h.Dword(sqbase::FirstFrame) != 0);
  return SquishHeaderProblem(h, fileSize).empty() ? repair::kIndex : repair::kBackup;
}

// The messages of the base found sound enough to count.
uint32_t CheckBase(const std::string& base, Progress& progress) {
  SquishFiles f;
  f.base = base;
  f.sqd = SquishDataFile(base);
  f.sqi = SquishIndexFile(base);
  // A base with a pending swap is not checked further and counts 0 messages.
  if (CheckSwapPending(base)) return 0;
  for (const char* ext : {sqext::kBackupData, sqext::kBackupIndex})
    if (PathExists(base + ext))
      CheckProblem(base + ext, "", "backup left by an interrupted purge",
                   FileSize(f.sqd) > sqbase::kSize ? repair::kChoose : repair::kPurge);  // PURGE restores it
  f.fd = OpenForReading(f.sqd);
  if (f.fd < 0) {
    if (errno != ENOENT) CheckUnreadable(f.sqd);  // a missing base is made by its first message
    return 0;
  }
  if (!PreadAll(f.fd, f.header.bytes.data(), sqbase::kSize, 0)) {
    CheckProblem(f.sqd, "", "shorter than its base header", repair::kBackup);
    return 0;
  }
  if (const std::string problem = SquishHeaderProblem(f.header, FileSize(f.fd)); !problem.empty()) {
    CheckProblem(f.sqd, "header", problem, HeaderRepair(f.header, FileSize(f.fd)));
    return 0;
  }
  progress.ThisArea(0, f.header.Dword(sqbase::NumMsgs));
  std::vector<uint32_t> frames, free;
  const bool chainSound = WalkChain(f, SquishChain::Messages, frames, &progress);
  // The free chain is walked even after a broken message chain, so its damage is reported too; it
  // adds no progress.
  WalkChain(f, SquishChain::Free, free, nullptr);
  // With a broken chain, only the frames reached so far are counted.
  if (!chainSound) return uint32_t(frames.size());
  if (frames.size() != f.header.Dword(sqbase::NumMsgs))
    CheckProblem(f.sqd, "header", "counts " + std::to_string(f.header.Dword(sqbase::NumMsgs)) +
                                      " messages, the message chain holds " + std::to_string(frames.size()),
                 repair::kIndex);
  CheckIndex(f, frames);
  return uint32_t(frames.size());
}

}  // namespace

bool SquishCheck(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Squish     ");
  AreaCheck check(TrimRight(area.Text(area::FidoName)));
  // The summary gets 0 when the data file or its header could not be used.
  check.Summary(CheckBase(SquishBasePath(area), progress));
  return false;
}

}  // namespace korv::util
