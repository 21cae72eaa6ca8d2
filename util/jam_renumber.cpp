#include "util/jam_renumber.h"

#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"
#include "msgbase/base_rewrite.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_lastread.h"
#include "msgbase/jam_layout.h"
#include "platform/hostfile.h"
#include "platform/memory.h"
#include "util/jam_index.h"

namespace korv::util {

namespace {

std::string WithBaseNumber(JamBaseHeader h, uint32_t number) {
  h.SetDword(jambase::BaseMsgNum, number);
  h.SetDword(jambase::ModCounter, h.Dword(jambase::ModCounter) + 1);
  return std::string(h.bytes.begin(), h.bytes.end());
}

// The last-read records with every pointer moved from its old number to the new one, then
// pointers that fit no message reset to 1. Logged as always.
void MoveLastRead(std::vector<JamLastRead>& records, const std::unordered_map<uint32_t, uint32_t>& renumbered,
                  uint32_t highest) {
  for (size_t i = 0; i < records.size(); ++i) {
    for (auto [field, text] : {std::pair{&JamLastRead::lastRead, "LastReadMsg"}, {&JamLastRead::highRead, "HighReadMsg"}}) {
      uint32_t& v = records[i].*field;
      if (auto it = renumbered.find(v); it != renumbered.end()) v = it->second;
      if (int32_t(v) <= 0 || (highest != 0 && v > highest)) {
        LogTimed(std::string("[JAM.RenumberArea] Invalid ") + text + " in JLR file (offset " +
                 std::to_string(i * jamlr::kSize) + "), resetting to 1");
        v = 1;
      }
    }
  }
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
  LogTimed("[JAM.RenumberArea] LastRead file does exist; creating " + base + ".JLR");
  int fd = CreateFile(base + ".JLR", CreateMode::Exclusive);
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
  if (!MemoryHolds(JamBase::Size(b.Jhr()) * 2)) {
    LogTimed("[JAM] " + JamFile(base, ".JHR") + " is more than memory holds; " + name + " not renumbered");
    return false;
  }
  std::string jhr(JamBase::Size(b.Jhr()), '\0');
  if (!PreadAll(b.Jhr(), jhr.data(), jhr.size(), 0)) {
    ReportDosError(DosErrorFromErrno(errno ? errno : EIO), "[JAM] Unable to read " + JamFile(base, ".JHR"));
    return false;
  }

  // Every header in file order gets the next number; the old numbers are mapped first, so a
  // pointer is moved once however the numbers were ordered.
  std::vector<JamIndexEntry> messages;
  if (!JamReadIndexEntries(b, messages)) return false;
  std::unordered_map<uint32_t, uint32_t> renumbered;
  for (size_t i = 0; i < messages.size(); ++i) {
    const uint32_t n = uint32_t(i + 1);
    renumbered.emplace(messages[i].number, n);
    messages[i].number = n;
    for (int k = 0; k < 4; ++k) jhr[messages[i].headerOffset + jamhdr::MsgNum + k] = char(n >> (8 * k));
    progress.AddDone();
  }
  MoveLastRead(lastRead, renumbered, uint32_t(messages.size()));
  const std::string header = WithBaseNumber(b.Header(), 1);
  std::copy(header.begin(), header.end(), jhr.begin());
  JamIndexResult index = BuildJamIndex(messages, name, jhr.size());
  // The new .JHR stays locked until the rewrite ends, so nobody stores into it meanwhile.
  BaseRewrite rewrite(base);
  if (rewrite.WriteWhole(".$NH", ".JHR", jhr, true) &&
      rewrite.WriteWhole(".$NX", ".JDX", index.jdx) &&
      rewrite.WriteWhole(".$NL", ".JLR", LastReadBytes(lastRead))) {
    JamPutInPlace(rewrite, name);
  } else {
    rewrite.Discard();
    LogTimed("[JAM] Unable to write the renumbered files of " + name + ": " + rewrite.Problem());
  }
  return false;
}

}  // namespace korv::util
