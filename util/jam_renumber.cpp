#include "util/jam_renumber.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_map>

#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"
#include "msgbase/base_rewrite.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_lastread.h"
#include "msgbase/jam_layout.h"
#include "platform/hostfile.h"
#include "util/jam_index.h"

namespace korv::util {

namespace {

std::string WithBaseNumber(JamBaseHeader h, uint32_t number) {
  h.SetDword(jambase::BaseMsgNum, number);
  h.SetDword(jambase::ModCounter, h.Dword(jambase::ModCounter) + 1);
  return std::string(h.bytes.begin(), h.bytes.end());
}

// The new number of every message a last-read pointer names (the first message of that number
// in file order), gathered while the messages are numbered.
class PointedTo {
 public:
  explicit PointedTo(const std::vector<JamLastRead>& records) {
    for (const JamLastRead& r : records) {
      moved_.emplace(r.lastRead, 0);
      moved_.emplace(r.highRead, 0);
    }
  }
  void Numbered(uint32_t old, uint32_t now) {
    if (auto it = moved_.find(old); it != moved_.end() && it->second == 0) it->second = now;
  }
  std::optional<uint32_t> Now(uint32_t old) const {
    auto it = moved_.find(old);
    if (it == moved_.end() || it->second == 0) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<uint32_t, uint32_t> moved_;  // 0: no message has the number
};

// The last-read records with every pointer moved from its old number to the new one, then
// pointers that fit no message reset to 1. Logged as always.
void MoveLastRead(std::vector<JamLastRead>& records, const PointedTo& pointed, uint32_t highest) {
  for (size_t i = 0; i < records.size(); ++i) {
    for (auto [field, text] : {std::pair{&JamLastRead::lastRead, "LastReadMsg"}, {&JamLastRead::highRead, "HighReadMsg"}}) {
      uint32_t& v = records[i].*field;
      if (std::optional<uint32_t> now = pointed.Now(v)) v = *now;
      if (int32_t(v) <= 0 || (highest != 0 && v > highest)) {
        LogTimed(std::string("[JAM.RenumberArea] Invalid ") + text + " in JLR file (offset " +
                 std::to_string(i * jamlr::kSize) + "), resetting to 1");
        v = 1;
      }
    }
  }
}

// The new .JHR: the old one with the new base header and every message's new number, copied
// through, so that a header file of any size takes little memory.
bool WriteHeaders(JamBase& b, BaseRewrite& rewrite, const std::vector<JamIndexEntry>& messages) {
  const int fd = rewrite.Create(".$NH", jamext::kHeaders, true);
  if (fd < 0) return false;
  RangeCopy copy(b.Jhr(), fd);
  const std::string header = WithBaseNumber(b.Header(), 1);
  bool ok = copy.Add(header.data(), header.size());
  uint64_t at = header.size();
  for (const JamIndexEntry& m : messages) {  // in file order
    const uint64_t field = uint64_t{m.headerOffset} + jamhdr::MsgNum;
    uint8_t number[4];
    PutDword(number, 0, m.number);
    ok = ok && copy.Append(at, field - at) && copy.Add(number, sizeof number);
    at = field + sizeof number;
  }
  ok = ok && copy.Append(at, JamBase::Size(b.Jhr()) - at) && copy.Flush() && FlushFd(fd);
  if (ok) return true;
  if (!copy.ReadFailed()) return rewrite.WriteFailed();
  ReportDosError(DosErrorFromErrno(errno ? errno : EIO), "[JAM] Unable to read " + JamFile(b.Base(), jamext::kHeaders));
  return false;
}

std::string LastReadBytes(const std::vector<JamLastRead>& records) {
  std::string out;
  for (const JamLastRead& r : records) {
    std::array<uint8_t, jamlr::kSize> b{};
    PutDword(b, jamlr::UserCrc, r.userCrc);
    PutDword(b, jamlr::UserId, r.userId);
    PutDword(b, jamlr::LastRead, r.lastRead);
    PutDword(b, jamlr::HighRead, r.highRead);
    out.append(b.begin(), b.end());
  }
  return out;
}

bool ReadLastRead(const std::string& base, const std::string& name, std::vector<JamLastRead>& records) {
  switch (JamReadLastRead(base, name, records)) {
    case JamLastReadStatus::Read: return true;
    case JamLastReadStatus::Unusable: return false;
    case JamLastReadStatus::Missing: break;
  }
  LogTimed("[JAM.RenumberArea] LastRead file does exist; creating " + base + jamext::kLastRead);
  int fd = CreateFile(base + jamext::kLastRead, CreateMode::Exclusive);
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[JAM.RenumberArea] Cannot create above mentioned file");
    return false;
  }
  close(fd);
  return true;
}

}  // namespace

bool JamRenumber(const AreaRecord& area, Progress& progress) {
  progress.AreaType("JAM        ");
  const std::string name = TrimRight(area.Text(area::FidoName));
  JamBase b;
  if (!JamOpenExclusive(b, area, name)) return false;
  const std::string base = b.Base();
  std::vector<JamLastRead> lastRead;
  if (!ReadLastRead(base, name, lastRead)) return false;
  // Every header in file order gets the next number; the old numbers are mapped first, so a
  // pointer is moved once however the numbers were ordered.
  std::vector<JamIndexEntry> messages;
  if (!JamReadIndexEntries(b, messages)) return false;
  PointedTo pointed(lastRead);
  for (size_t i = 0; i < messages.size(); ++i) {
    const uint32_t n = uint32_t(i + 1);
    pointed.Numbered(messages[i].number, n);
    messages[i].number = n;
    progress.AddDone();
  }
  MoveLastRead(lastRead, pointed, uint32_t(messages.size()));
  JamIndexResult index = BuildJamIndex(messages, name, JamBase::Size(b.Jhr()));
  // The new .JHR stays locked until the rewrite ends, so nobody stores into it meanwhile.
  BaseRewrite rewrite(base);
  if (WriteHeaders(b, rewrite, messages) && rewrite.WriteWhole(".$NX", jamext::kIndex, index.jdx) &&
      rewrite.WriteWhole(".$NL", jamext::kLastRead, LastReadBytes(lastRead))) {
    JamPutInPlace(rewrite, name);
    return false;
  }
  rewrite.Discard();
  if (!rewrite.Problem().empty())  // else the old headers could not be read (reported)
    LogTimed("[JAM] Unable to write the renumbered files of " + name + ": " + rewrite.Problem());
  return false;
}

}  // namespace korv::util
