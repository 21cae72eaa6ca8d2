/*
 * Upgrades one record file at a time. UpgradeFile first finishes any swap an earlier run left half
 * done, then opens NAME.TDB and checks its header prefix and two version digits. It writes a
 * header carrying the current version to the work file NAME.$$$ and converts every record into it
 * through the entry's Conversion. Outside test mode it then swaps the work file in as NAME.TDB,
 * keeping the old file as NAME.OLD. SwapRecover and SwapCommit get the same three names and the
 * same .$$S name, so the next run can complete an interrupted swap.
 */
#include "upgrade/upgrade.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/cp437.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/notice.h"
#include "platform/swap.h"
#include "tdb/recfile.h"

namespace korv::upgrade {

// recordSize is indexed by version. For example, AREABASE versions 3, 4 and 5 have records of 398,
// 479 and 488 bytes. KRVCFG at version 17 uses the last of the 18 slots. SUBSCRIP has oldest equal
// to current, so it is never converted.
const std::array<FileEntry, 6> kFiles = {{
    {"KRVCFG", "Korvane Config ", 11, 17,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7542, 7568, 7572, 7734, 17659, 17661, 17997}, ConvertConfig},
    {"AREABASE", "Korvane AreaBase ", 3, 5, {0, 0, 0, 398, 479, 488}, ConvertAreaBase},
    {"USERBASE", "Korvane UserBase ", 4, 6, {0, 0, 0, 0, 518, 519, 576}, ConvertUserBase},
    {"SUBSCRIP", "Korvane SubscrBase ", 1, 1, {0, 12}, ConvertUnchanged},
    {"LISTSERV", "Korvane ListServer ", 1, 4, {0, 143, 223, 223, 225}, ConvertListServer},
    {"GRPDESCR", "Korvane GroupDescr ", 1, 2, {0, 32, 33}, ConvertUnchanged},
}};

namespace {

// The header is a count byte plus up to 24 characters. The written header adds one 0x1A byte,
// making 26 bytes.
constexpr size_t kHeaderBytes = 25;
constexpr int kLockViolation = 33;

void Say(const std::string& line) { ConsoleWrite(line + "\n"); }

std::string Code(int err) { return std::to_string(DosErrorFromErrno(err)); }

// An open file that is closed on every path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The version digits after the prefix, or -1.
int VersionOf(const uint8_t* head, size_t prefixLen) {
  // The count is clamped to 24 so reads stay within the 25 header bytes. With the 17-character
  // "Korvane AreaBase " prefix, the digits sit at head[18] and head[19], and "04" gives 4.
  uint8_t len = head[0] > 24 ? 24 : head[0];
  if (len < prefixLen + 2) return -1;
  char a = char(head[1 + prefixLen]), b = char(head[2 + prefixLen]);
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

bool HasPrefix(const uint8_t* head, const std::string& prefix) {
  uint8_t len = head[0] > 24 ? 24 : head[0];
  return len >= prefix.size() && std::string(reinterpret_cast<const char*>(head + 1), prefix.size()) == prefix;
}

// Checks the header; prints why a file is left alone. Returns the version to convert from.
int CheckHeader(const FileEntry& e, int fd, uint8_t* head) {
  // Every result except a version from oldest up to current - 1 prints a reason and returns -1,
  // which UpgradeFile treats as nothing to do.
  const std::string data = std::string(e.name) + ".TDB";
  if (ReadFull(fd, head, kHeaderBytes) != long(kHeaderBytes) || !HasPrefix(head, e.prefix)) {
    Say("Header check failed for " + data);
    return -1;
  }
  int version = VersionOf(head, std::string(e.prefix).size());
  if (version < 0) {
    Say("Cannot determine version for " + data);
  } else if (version < e.oldest) {
    Say(data + " is too old to upgrade (version " + std::to_string(version) + " < " + std::to_string(e.oldest) + ")");
  } else if (version == e.current) {
    Say(data + " is up to date");
  } else if (version > e.current) {
    Say(data + " is newer than this program; left as it is");
  } else {
    return version;
  }
  return -1;
}

// Converts every record of the old file into the work file.
void ConvertRecords(const FileEntry& e, int in, int out, int version) {
  const uint16_t oldSize = e.recordSize[size_t(version)];
  const uint16_t newSize = e.recordSize[size_t(e.current)];
  struct stat st {};
  fstat(in, &st);
  // Only whole records are converted. For example, a 1000-byte body with 479-byte records gives 2
  // records, and 42 bytes are reported and dropped.
  int64_t body = st.st_size > int64_t(kRecHeaderSize) ? st.st_size - kRecHeaderSize : 0;
  if (body % oldSize)
    Say(std::string(e.name) + ".TDB: ignoring " + std::to_string(body % oldSize) +
        " bytes of an incomplete record at its end");
  if (lseek(in, kRecHeaderSize, SEEK_SET) < 0) RunTimeError(100);
  std::string pending;
  RecordBuffer rec;
  for (int64_t n = body / oldSize; n > 0; --n) {
    // Each record is zeroed first, so fields past the old size start at zero and nothing carries
    // over from the previous record.
    rec.fill(0);
    if (ReadFull(in, rec.data(), oldSize) != oldSize) RunTimeError(100);
    if (e.convert(rec, version, e.current) != e.current) Say("BUG!");
    // Appends the new-size bytes. The buffer's 20000 bytes exceed every size in kFiles.
    pending.append(reinterpret_cast<const char*>(rec.data()), newSize);
    // Output is written in chunks of at least 1 MiB to bound memory. The remainder, possibly
    // empty, is written after the loop.
    if (pending.size() >= (1u << 20)) {
      if (!WriteAll(out, pending.data(), pending.size())) RunTimeError(101);
      pending.clear();
    }
  }
  if (!WriteAll(out, pending.data(), pending.size())) RunTimeError(101);
}

bool Replace(const FileEntry& e) {
  const std::string n = e.name;
  SwapFailure f;
  if (!FlushFile(n + ".$$$")) {
    Say("Error creating temporary " + n + ".$$$ (error " + Code(errno) + ")");
    return false;
  }
  if (SwapCommit(n + ".$$S", {{n + ".$$$", n + ".TDB", n + ".OLD"}}, f)) return true;
  // f.from shows which step failed: an empty name means the .$$S file could not be made, the .TDB
  // name means renaming it to .OLD failed, and anything else means the work file could not be
  // renamed.
  if (f.from.empty()) Say("Error creating temporary " + n + ".$$S (error " + Code(f.err) + ")");
  else if (f.from == n + ".TDB") Say("Error renaming " + n + ".TDB to .OLD (error " + Code(f.err) + ")");
  else Say("Error renaming " + n + ".$$$ to " + n + ".TDB (error " + Code(f.err) + ")");
  return false;
}

}  // namespace

bool UpgradeFile(const FileEntry& e, bool testMode) {
  const std::string n = e.name;
  const std::string data = n + ".TDB";
  SwapFailure f;
  // Recovery runs before the data file is opened, in test mode too, so the .TDB read below is
  // never one a stopped swap left behind.
  SwapRecovery rec = SwapRecover(n + ".$$S", {{n + ".$$$", data, n + ".OLD"}}, f);
  if (rec == SwapRecovery::Completed) Say("Completed the interrupted upgrade of " + data);
  if (rec == SwapRecovery::Failed) {
    Say("Cannot complete the interrupted upgrade of " + data + ": " + f.Describe());
    return false;
  }
  Fd in{OpenForReading(data)};
  if (in.fd < 0) {
    // A missing or unopenable file still returns true: nothing was replaced, so the exit code does
    // not count it.
    Say(errno == ENOENT ? data + " not found" : "Cannot open " + data + "(error " + Code(errno) + ")");
    return true;
  }
  const bool areaBase = n == "AREABASE";
  // Only AREABASE is locked. A lock held elsewhere skips the file and reports DOS error 33.
  if (areaBase && !LockFirstByte(in.fd)) {
    Say("Cannot open " + data + "(error " + std::to_string(kLockViolation) + "): in use by another program");
    return true;
  }
  uint8_t head[kHeaderBytes + 1];
  int version = CheckHeader(e, in.fd, head);
  if (version < 0) return true;
  Fd out{CreateFile(n + ".$$$", CreateMode::Replace)};
  if (out.fd < 0) {
    Say("Error creating temporary " + n + ".$$$ (error " + Code(errno) + ")");
    return false;
  }
  if (areaBase) LockFirstByte(out.fd);  // the new file is locked the moment it takes the name
  // This is the same position VersionOf reads, 1 + the prefix length. Current 5 is written as
  // "05".
  size_t digits = std::string(e.prefix).size() + 1;
  head[digits] = uint8_t('0' + e.current / 10);
  head[digits + 1] = uint8_t('0' + e.current % 10);
  head[kHeaderBytes] = 0x1A;
  if (!WriteAll(out.fd, head, sizeof head)) RunTimeError(101);
  ConvertRecords(e, in.fd, out.fd, version);
  // A file whose replacement failed was not upgraded, whatever the conversion did.
  if (!testMode && !Replace(e)) return false;
  Say(data + " has been upgraded");
  return true;
}

}  // namespace korv::upgrade
