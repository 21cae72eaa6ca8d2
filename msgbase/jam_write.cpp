/*
 * Appends the current message to a JAM base. JamSaveMessage opens and locks the base. Store checks
 * the base, records the three file sizes and the base header, splits the body into parts and
 * writes each part with WritePart, rolling the files back if any part fails. Each part gets its
 * own text, subfields built from the message fields, kludges and trailer, a header numbered after
 * the existing index records, an index record and a raised active-message count.
 */
#include "msgbase/jam_write.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "msgbase/jam_area.h"
#include "msgbase/msgheader.h"
#include "msgbase/msgsplit.h"
#include "msgbase/squish_layout.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/memguard.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"
#include "core/text.h"

namespace korv {

namespace {

// Logs the text and yields false, so a failure can be logged and returned in one statement.
bool Fail(std::string_view text) {
  LogTimed(text);
  return false;
}

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The value after a kludge's name: one carriage return and one blank less.
std::string After(std::string_view line, size_t nameLength) {
  // A name length past the end of the line gives an empty value.
  std::string_view v = line.substr(std::min(nameLength, line.size()));
  if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
  if (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return std::string(v);
}

struct Part {
  size_t k = 0, n = 1;
  BodyPart body;
};

struct Saving {
  JamBase& b;
  std::string name;
  bool echomail = false;
};

std::vector<BodyPart> Plan() {
  const int64_t max = Config().record.Long(cfg::MaxJamLength);
  // Splitting happens only when a positive maximum exceeds the trailer size. Otherwise each part
  // may take all remaining bytes.
  const bool split = max > 0 && max > Msg().trailer.Total();
  return SplitBody(Msg().body, [&](int64_t remaining) { return split ? max : remaining; });
}

bool Stripped(std::string_view line) { return StartsWith(line, "SEEN-BY") || StartsWith(line, "\001PATH:"); }

std::string Text(const BodyPart& part) {
  const CurrentMessage& m = Msg();
  std::string text;
  // The part's body lines come first, then every trailer line except SEEN-BY and PATH lines, which
  // go into subfields instead.
  for (size_t i = part.first; i < part.first + part.count; ++i) text += m.body[i];
  for (const std::string& line : m.trailer)
    if (!Stripped(line)) text += line;
  return text;
}

std::vector<JamSubfield> Subfields(const Part& p) {
  const CurrentMessage& m = Msg();
  std::vector<JamSubfield> s = {{kJamOrigAddr, 0, FtnAddrToStr(m.fromAddress)},
                                {kJamDestAddr, 0, FtnAddrToStr(m.toAddress)},
                                {kJamSender, 0, m.fromName.str()},
                                {kJamReceiver, 0, m.toName.str()}};
  BoundedText<72> subject(m.subject.str());
  // For a file attach the subject also becomes the attached-file subfield and no part prefix is
  // added. For part 2 of 3 the subject becomes "(2/3) " followed by the original.
  if (m.attributes & kAttrFileAttached) {
    s.push_back({kJamAttachedFile, 0, subject.str()});
  } else if (p.n > 1) {
    subject = "(" + std::to_string(p.k + 1) + "/" + std::to_string(p.n) + ") " + m.subject.str();
    s.push_back({kJamKludge, 0, FtnSplitKludge(int(p.k + 1), int(p.n), m.fromAddress).substr(1)});
  }
  s.push_back({kJamSubject, 0, subject.str()});
  for (const std::string& line : m.kludges) {
    if (StartsWith(line, "AREA:")) continue;
    if (StartsWith(line, "\001MSGID:"))
      s.push_back({kJamMsgId, 0, p.n <= 1 ? After(line, 7) : FtnAddrToStr(m.fromAddress) + " " + FtnNextSerial()});
    else if (StartsWith(line, "\001FLAGS")) s.push_back({kJamFlags, 0, After(line, 6)});
    else if (StartsWith(line, "\001PID:")) s.push_back({kJamPid, 0, After(line, 5)});
    else if (StartsWith(line, "\001REPLY:")) s.push_back({kJamReplyId, 0, After(line, 7)});
    else s.push_back({kJamKludge, 0, After(line, line[0] == '\001' ? 1 : 0)});
  }
  const bool stripSeenBy = Config().record.Byte(cfg::StripSeenBy) != 0;
  for (const std::string& line : m.trailer) {
    // When StripSeenBy is set, SEEN-BY lines are lost entirely, because Text leaves them out too.
    if (StartsWith(line, "SEEN-BY") && !stripSeenBy) s.push_back({kJamSeenBy, 0, After(line, 8)});
    else if (StartsWith(line, "\001PATH:")) s.push_back({kJamPath, 0, After(line, 6)});
  }
  return s;
}

uint32_t CrcOf(const std::vector<JamSubfield>& s, uint16_t id) {
  // The first subfield with that id decides. Without one the field holds FFFFFFFFh.
  for (const JamSubfield& f : s)
    if (f.id == id) return JamCrc(f.data);
  return kJamNone;
}

JamMsgHeader Header(const std::vector<JamSubfield>& s, uint32_t subfieldLength, uint32_t number, bool echomail) {
  const CurrentMessage& m = Msg();
  JamMsgHeader h;
  h.SetDword(jamhdr::Signature, kJamSignature);
  h.SetWord(jamhdr::Revision, 1);
  h.SetDword(jamhdr::SubfieldLength, subfieldLength);
  h.SetDword(jamhdr::MsgIdCrc, CrcOf(s, kJamMsgId));
  h.SetDword(jamhdr::ReplyCrc, CrcOf(s, kJamReplyId));
  h.SetDword(jamhdr::DateWritten, static_cast<uint32_t>(JamSeconds(FtsDateFields(m.date))));
  // The written date comes from the message's own date and the processed date from the clock.
  h.SetDword(jamhdr::DateProcessed, JamNow());
  h.SetDword(jamhdr::MsgNum, number);
  h.SetDword(jamhdr::Attribute, JamAttributes(m.attributes, echomail));
  h.SetDword(jamhdr::PasswordCrc, kJamNone);
  h.SetDword(jamhdr::Cost, m.cost);
  return h;
}

bool PwriteAt(int fd, const std::string& bytes, uint64_t offset) {
  return PwriteAll(fd, bytes.data(), bytes.size(), offset);
}

// Text, then header with subfields, then index record, then base header: the index never names
// a header that is not there.
bool WritePart(Saving& sv, const Part& p) {
  JamBase& b = sv.b;
  const std::string text = Text(p.body);
  const uint64_t textAt = JamBase::Size(b.Jdt()), headerAt = JamBase::Size(b.Jhr());
  const uint64_t records = JamBase::Size(b.Jdx()) / jamidx::kSize;
  // Offsets are stored as 32-bit values. A text that would end past that range in the .JDT file,
  // or a header that would start past it in the .JHR file, is refused before anything is written.
  if (textAt + text.size() > UINT32_MAX || headerAt > UINT32_MAX) return Fail("[JAM] Unable to update header for " + sv.name);
  if (!PwriteAt(b.Jdt(), text, textAt)) {
    ReportDosError(DosErrorFromErrno(errno ? errno : ENOSPC, IoDirection::Write), "[JAM] Unable to write text for " + sv.name);
    return false;
  }
  const std::vector<JamSubfield> s = Subfields(p);
  const std::string subfields = JamSubfieldBytes(s);
  // The new message takes the next index slot: with base number 1 and 5 records it becomes number
  // 6, and its record is written at slot 5.
  const uint32_t number = b.Header().Dword(jambase::BaseMsgNum) + static_cast<uint32_t>(records);
  JamMsgHeader h = Header(s, uint32_t(subfields.size()), number, sv.echomail);
  // An empty text leaves the text offset and length as the fresh header has them.
  if (!text.empty()) {
    h.SetDword(jamhdr::TextOffset, uint32_t(textAt));
    h.SetDword(jamhdr::TextLength, uint32_t(text.size()));
  }
  if (!PwriteAt(b.Jhr(), std::string(h.bytes.begin(), h.bytes.end()) + subfields, headerAt))
    return Fail("[JAM] Unable to update header for " + sv.name);
  std::string record(jamidx::kSize, '\0');
  PutJamIndexRecord(std::span(reinterpret_cast<uint8_t*>(record.data()), record.size()),
                    {JamCrc(Msg().toName), uint32_t(headerAt)});
  if (!PwriteAt(b.Jdx(), record, records * jamidx::kSize)) return Fail("[JAM] Unable to update index for " + sv.name);
  JamBaseHeader& base = b.Header();
  base.SetDword(jambase::ActiveMsgs, base.Dword(jambase::ActiveMsgs) + 1);
  // The active count is raised in memory first, and WriteBaseHeader stores it.
  return b.WriteBaseHeader() || Fail("[JAM] Unable to update header for " + sv.name);
}

// The checks a base must pass before anything is appended to it.
bool Sound(Saving& sv) {
  JamBase& b = sv.b;
  std::string problem = b.ReadHeaderProblem();
  const uint64_t records = JamBase::Size(b.Jdx()) / jamidx::kSize;
  JamIndexRecord last;
  JamMsgHeader header;
  // This check runs only when the header itself is fine and the index is not empty. A last record
  // that names a header that cannot be read counts as damage.
  if (problem.empty() && records > 0 && b.ReadIndexRecord(uint32_t(records - 1), last) && !last.Missing() &&
      !b.ReadMsgHeader(last.headerOffset, header))
    problem = "the last index record names no header";
  if (problem.empty()) return true;
  // A damaged base is reported and the message is not stored.
  return b.ReportDamaged(problem, "message not stored");
}

struct Snapshot {
  uint64_t jhr, jdt, jdx;
  JamBaseHeader header;
};

void Restore(JamBase& b, const Snapshot& s) {
  b.Header() = s.header;
  // Each file is cut back to its size before the save, and the saved base header is written back
  // at offset 0. The in-memory header is restored even when this fails.
  bool ok = ftruncate(b.Jhr(), off_t(s.jhr)) == 0 && ftruncate(b.Jdt(), off_t(s.jdt)) == 0 &&
            ftruncate(b.Jdx(), off_t(s.jdx)) == 0 &&
            PwriteAll(b.Jhr(), s.header.bytes.data(), jambase::kSize, 0);
  if (!ok) LogTimed("[JAM] Unable to take back a failed save in " + b.AreaName());
}

bool Store(Saving& sv) {
  uint32_t buffer = 0;
  // Fails before touching the base when the memory check does not pass.
  if (!CalcMaxAllowedMem(buffer, 8192, 65520)) return Fail("[JAM] Not enough memory for write buffer!");
  if (!Sound(sv)) return false;
  // The snapshot is taken after the checks and before the first part, so Restore undoes every part
  // of this save, not only the one that failed.
  const Snapshot before{JamBase::Size(sv.b.Jhr()), JamBase::Size(sv.b.Jdt()), JamBase::Size(sv.b.Jdx()), sv.b.Header()};
  const std::vector<BodyPart> parts = Plan();
  for (size_t k = 0; k < parts.size(); ++k) {
    // Parts are numbered from 0 here, and Subfields shows them from 1.
    if (!WritePart(sv, {k, parts.size(), parts[k]})) {
      Restore(sv.b, before);
      return false;
    }
  }
  return true;
}

}  // namespace

bool JamSaveMessage(std::string_view areaName, std::string_view basePath, bool echomail) {
  Saving sv{JamCurrent(), TrimRight(areaName), echomail};
  std::string path = TrimRight(basePath);
  // An empty area name selects the configured netmail path under the name STR_NETMAIL.
  if (sv.name.empty()) {
    sv.name = "STR_NETMAIL";
    path = TrimRight(Config().record.Text(cfg::NetmailPath));
  }
  if (!sv.b.Open(JamMode::Shared, sv.name, path)) return Fail("[JAM] Unable to access " + sv.name);
  // The base is closed on every path after a successful open.
  if (!sv.b.Lock()) {
    sv.b.Close();
    return Fail("[JAM] Timeout on file lock request for " + path);
  }
  bool ok = Store(sv);
  sv.b.Close();
  return ok;
}

bool JamSaveMessage(const AreaRecord& area) {
  // Area type 0 counts as echomail.
  return JamSaveMessage(area.Text(area::FidoName), area.Text(area::FidoPath), area.Byte(area::AreaType) == 0);
}

}  // namespace korv
