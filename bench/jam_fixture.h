// JAM bases for tests and benchmarks, written and read straight from the published layout (not
// through the message base code they test): threads with MSGID and REPLY subfields and their
// CRCs, SEEN-BY and PATH subfields, long subfields, deleted messages and bases of any size.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/msgdir_fixture.h"

namespace korv::fixture {

struct JamOptions {
  uint32_t firstNumber = 1;        // the base number
  uint32_t deletedEvery = 0;       // every n-th message is marked deleted (0: none)
  uint32_t longSubfieldEvery = 0;  // every n-th message carries kludge and SEEN-BY subfields over 255 bytes
};

// Writes base.JHR, .JDT, .JDX and an empty .JLR (base: a host path without extension). Returns
// the header offsets of the messages.
std::vector<uint32_t> WriteJamBase(const std::string& base, const std::vector<FixtureMessage>& messages,
                                   const JamOptions& options = {});

// The CRC a JAM base keeps of a name or MSGID.
uint32_t JamFixtureCrc(const std::string& text);

struct JamFileMessage {
  uint32_t offset = 0;
  uint32_t number = 0, attribute = 0, msgIdCrc = 0, replyCrc = 0, replyTo = 0, firstReply = 0, nextReply = 0;
  uint32_t dateWritten = 0, dateProcessed = 0, textOffset = 0, textLength = 0, passwordCrc = 0, cost = 0;
  std::vector<std::pair<uint16_t, std::string>> subfields;
  std::string text;
  std::string Subfield(uint16_t id) const;  // the first of that id, empty when none
};

struct JamFile {
  uint32_t modCounter = 0, active = 0, baseNumber = 0, passwordCrc = 0;
  std::vector<JamFileMessage> messages;  // in header order
  std::vector<std::pair<uint32_t, uint32_t>> index;  // receiver CRC, header offset
  std::string problem;  // empty when every header is whole and every index record names one
};
JamFile ReadJamBase(const std::string& base);

}  // namespace korv::fixture
