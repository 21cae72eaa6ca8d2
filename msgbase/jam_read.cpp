/*
 * Reads JAM bases through block-buffered walks. JamIndexWalker steps through the .JDX records and
 * skips FF records. JamHeaderWalker steps through the .JHR file from just after the 1024-byte base
 * header and searches for the next signature when a header is bad. Both refill a buffer of up to 1
 * MiB through ReadBlock whenever the wanted bytes lie outside it. The free functions split
 * subfield bytes, copy some subfields into the current message and fetch message text.
 */
#include "msgbase/jam_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/ftnaddress.h"
#include "core/log.h"
#include "platform/hostfile.h"
#include "runtime/msgtext.h"

namespace korv {

namespace {

constexpr uint64_t kBlock = 1 << 20;

bool ReadBlock(int fd, std::vector<uint8_t>& block, uint64_t offset, uint64_t count) {
  block.resize(count);
  if (PreadAll(fd, block.data(), count, offset)) return true;
  // A short read can leave errno 0, so EIO is set for callers that test errno. The cleared block
  // matches no later range, which forces a fresh read.
  if (errno == 0) errno = EIO;  // the file ended early: it shrank under us
  block.clear();
  return false;
}

}  // namespace

bool JamParseSubfields(std::string_view bytes, std::vector<JamSubfield>& out) {
  out.clear();
  size_t at = 0;
  while (at < bytes.size()) {
    // Fewer than 8 remaining bytes cannot hold a subfield head.
    if (bytes.size() - at < jamsub::kSize) return false;
    auto head = std::span(reinterpret_cast<const uint8_t*>(bytes.data() + at), jamsub::kSize);
    const uint32_t length = GetDword(head, jamsub::DataLength);
    at += jamsub::kSize;
    // The length is compared with the remaining bytes rather than added to at, so a huge length
    // cannot overflow.
    if (length > bytes.size() - at) return false;
    out.push_back({GetWord(head, jamsub::Id), GetWord(head, jamsub::Id2), std::string(bytes.substr(at, length))});
    at += length;
  }
  return true;
}

void JamSubfieldsToMessage(const std::vector<JamSubfield>& subfields) {
  CurrentMessage& m = Msg();
  for (const JamSubfield& s : subfields) {
    // Each text is cut to its first 255 bytes before it is stored in a field.
    const std::string_view text = std::string_view(s.data).substr(0, 255);
    switch (s.id) {
      case kJamOrigAddr: m.fromAddress = FtnStrToAddr(text); break;
      case kJamDestAddr: m.toAddress = FtnStrToAddr(text); break;
      case kJamSender: m.fromName = text; break;
      case kJamReceiver: m.toName = text; break;
      default: break;
    }
  }
}

// A trailing partial record is dropped: a 20-byte index gives an end of 16.
JamIndexWalker::JamIndexWalker(const JamBase& b) : b_(b), end_(JamBase::Size(b.Jdx()) / jamidx::kSize * jamidx::kSize) {}

bool JamIndexWalker::Next(uint32_t& position, JamIndexRecord& record) {
  for (; next_ + jamidx::kSize <= end_; next_ += jamidx::kSize) {
    // Refills when the record lies outside the buffer, and the new block starts at this record.
    if (next_ < blockStart_ || next_ + jamidx::kSize > blockStart_ + block_.size()) {
      blockStart_ = next_;
      if (!ReadBlock(b_.Jdx(), block_, next_, std::min(kBlock, end_ - next_))) return false;
    }
    record = GetJamIndexRecord(std::span(block_).subspan(next_ - blockStart_, jamidx::kSize));
    if (record.Missing()) continue;
    position = static_cast<uint32_t>(next_ / jamidx::kSize);
    next_ += jamidx::kSize;
    return true;
  }
  return false;
}

JamHeaderWalker::JamHeaderWalker(const JamBase& b) : b_(b), end_(JamBase::Size(b.Jhr())) {}

bool JamHeaderWalker::Have(uint64_t offset, uint64_t count) {
  if (offset + count > end_) return false;
  if (offset >= blockStart_ && offset + count <= blockStart_ + block_.size()) return true;
  blockStart_ = offset;
  // Reads at least 1 MiB, or count when that is larger, clipped at the end of the file.
  if (ReadBlock(b_.Jhr(), block_, offset, std::min(end_ - offset, std::max(kBlock, count)))) return true;
  failed_ = true;
  return false;
}

// Positions the walk at the next signature at or after from.
bool JamHeaderWalker::Resync(uint64_t from) {
  static constexpr uint8_t kSig[] = {'J', 'A', 'M', 0};
  uint64_t at = from;
  while (at + sizeof kSig <= end_ && Have(at, sizeof kSig)) {
    auto found = std::search(block_.begin() + static_cast<ptrdiff_t>(at - blockStart_), block_.end(), std::begin(kSig),
                             std::end(kSig));
    if (found != block_.end()) {
      next_ = blockStart_ + static_cast<uint64_t>(found - block_.begin());
      return true;
    }
    // The next block starts three bytes back: a signature may straddle two blocks.
    at = std::max(at + 1, blockStart_ + block_.size() - (sizeof kSig - 1));
  }
  next_ = end_;
  return false;
}

bool JamHeaderWalker::Next(JamMessage& m) {
  while (Have(next_, jamhdr::kSize)) {
    const uint64_t at = next_;
    std::copy_n(block_.begin() + static_cast<ptrdiff_t>(at - blockStart_), jamhdr::kSize, m.header.bytes.begin());
    if (m.header.Dword(jamhdr::Signature) != kJamSignature) {
      ++skipped_;
      // A header without a signature is counted as skipped, and the search restarts one byte after
      // where it began.
      if (!Resync(at + 1)) return false;
      continue;
    }
    const uint64_t length = m.header.Dword(jamhdr::SubfieldLength);
    std::vector<JamSubfield> parsed;
    // Subfields that run past the file fail Have and are handled the same way as unparsable ones.
    if (Have(at + jamhdr::kSize, length)) {
      m.subfields.assign(reinterpret_cast<const char*>(block_.data() + (at + jamhdr::kSize - blockStart_)), length);
      if (JamParseSubfields(m.subfields, parsed)) {
        m.offset = static_cast<uint32_t>(at);
        // The walk resumes right after this header's subfields.
        next_ = at + jamhdr::kSize + length;
        return true;
      }
    }
    LogTimed("[JAM] Damaged (too long) message header found in " + b_.AreaName());
    ++skipped_;
    if (!Resync(at + 1)) return false;
  }
  return false;
}

bool JamReadText(const JamBase& b, const JamMsgHeader& h, std::string& text) {
  const uint64_t offset = h.Dword(jamhdr::TextOffset), length = h.Dword(jamhdr::TextLength);
  text.resize(length);
  // The text must lie within the file and come back whole in one pread.
  if (offset + length <= JamBase::Size(b.Jdt()) &&
      pread(b.Jdt(), text.data(), length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length))
    return true;
  LogTimed("[JAM] Text of message " + std::to_string(h.Dword(jamhdr::MsgNum)) + " lies beyond the end of the text file in " +
           b.AreaName());
  text.clear();
  return false;
}

}  // namespace korv
