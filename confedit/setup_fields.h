// The fields of the setup text: for each record kind the fields its form edits, by name, with
// the form's rules, and how a value is written and taken back.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "tdb/config.h"

namespace korv::confedit {

enum class SetupValue {
  Text,     // a text of its field's room
  Number,   // a whole number of 1, 2 or 4 (signed) bytes
  Toggle,   // one of the form's words
  Address,  // an FTN address
  Groups,   // group letters, none or more
  Letter,   // one group letter, stored from `first`
  Aka,      // the number of a configured AKA; "auto" for 0 where allowed
  AkaSet,   // AKA numbers
  Chars,    // a fixed row of printable characters
};

// What the form does to a changed text before it stores it.
enum TextRule : uint16_t {
  kTrimLeft = 1,      // blanks in front go as well as those behind
  kUpper = 2,         // an upper-casing mask
  kDirectory = 4,     // the directory check
  kPathCase = 8,      // a DOS path upper-cased
  kBasePath = 16,     // the directory check for a base of the type at typeOffset
  kNormalise = 32,    // a full directory path, however long
  kDomain = 64,       // a domain address
  kFirstDomain = 128,  // the first domain address
  kNamesOnly = 256,   // drive letters
};

struct SetupField {
  std::string name;
  SetupValue kind;
  uint32_t offset;
  uint32_t size = 0;        // Text: room; Number: bytes; Chars: count
  int64_t low = 0, high = 0;  // Number; Aka: low 0 allows "auto"
  int64_t atLeast = 0;      // Number: a value from 1 up to this is refused (0 means none)
  std::string options;      // Toggle: "no|yes"; "word=N" sets the stored value from there on
  uint16_t rules = 0;       // TextRule bits; Letter: the stored value of "A"
  uint32_t typeOffset = 0;  // kBasePath: the base type's byte
};

const std::vector<SetupField>& ConfigSetupFields();
const std::vector<SetupField>& AreaSetupFields();
// By user type (0-3): the fields the type's form shows.
const std::vector<SetupField>& UserSetupFields(uint8_t type);
const std::vector<SetupField>& ListSetupFields();
// Group 26 (Z) has no default origin AKA.
const std::vector<SetupField>& GroupSetupFields(int group);

// The field's value as the text writes it.
std::vector<std::string> SetupFormat(const SetupField& f, std::span<const uint8_t> rec);
// Takes a changed value into the record through the form's rules; the reason when it is refused.
// config: the configuration the AKA numbers refer to.
std::string SetupStore(const SetupField& f, const std::vector<std::string>& values, std::span<uint8_t> rec,
                       const ConfigRecord& config);

// The bytes a field takes in its record (a text with its length byte and whole room).
uint32_t SetupFieldWidth(const SetupField& f);

// The words of a toggle and their stored values.
struct ToggleWord {
  std::string word;
  uint8_t value;
};
std::vector<ToggleWord> ToggleWords(const std::string& options);
// Whether a configured AKA (its address not "0") is offered; with none, AKA 1 is.
bool AkaOffered(const ConfigRecord& config, int aka);

}  // namespace korv::confedit
