// Reading JAM messages: the subfields of a header, walks in index order and in header order,
// and the text of a message.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/jam_area.h"

namespace korv {

// Every subfield of a header's subfield bytes, whatever its length. False when one runs past
// the bytes (the real damage): then out holds the subfields before it.
bool JamParseSubfields(std::string_view bytes, std::vector<JamSubfield>& out);
// The origin and destination addresses and the sender and receiver names (ids 0 to 3) into the
// current message; a text longer than its field keeps its beginning.
void JamSubfieldsToMessage(const std::vector<JamSubfield>& subfields);

struct JamMessage {
  uint32_t offset = 0;  // of the header in the .JHR file
  JamMsgHeader header;
  std::string subfields;  // the header's subfield bytes as stored
};

// The existing records of the .JDX file in order (missing-number records skipped), read in
// large blocks.
class JamIndexWalker {
 public:
  explicit JamIndexWalker(const JamBase& b);
  // The next existing record and its position (from 0; the message number is the base number
  // plus the position). False at the end of the file.
  bool Next(uint32_t& position, JamIndexRecord& record);

 private:
  const JamBase& b_;
  std::vector<uint8_t> block_;
  uint64_t blockStart_ = 0;
  uint64_t next_ = 0;
  uint64_t end_;
};

// The messages of the .JHR file in file order, read in large blocks. A header without
// signature is passed over by searching the next signature; a header whose subfields run past
// its subfield length or past the file is reported ("[JAM] Damaged (too long) message header
// found in " + area) and passed over the same way.
class JamHeaderWalker {
 public:
  explicit JamHeaderWalker(const JamBase& b);
  // The next header and its subfields; false at the end of the file or when a read failed.
  bool Next(JamMessage& m);
  // Whether the walk stopped on a read error (errno set) rather than at the end: the rest of the
  // file is unknown, never empty.
  bool Failed() const { return failed_; }
  // Headers passed over so far.
  uint32_t Skipped() const { return skipped_; }

 private:
  bool Have(uint64_t offset, uint64_t count);
  bool Resync(uint64_t from);

  const JamBase& b_;
  std::vector<uint8_t> block_;
  uint64_t blockStart_ = 0;
  uint64_t next_ = jambase::kSize;
  uint64_t end_;
  uint32_t skipped_ = 0;
  bool failed_ = false;
};

// The text of a message; false (reported with the area name) when it lies beyond the end of the
// .JDT file or cannot be read.
bool JamReadText(const JamBase& b, const JamMsgHeader& h, std::string& text);

}  // namespace korv
