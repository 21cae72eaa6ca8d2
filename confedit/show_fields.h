// The fields SHOW writes for each record type, by the names the code gives them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korv::confedit {

enum class ShowKind { Byte, Word, Long, Text, Address, Groups, Bytes, Akas };

struct ShowField {
  std::string name;
  ShowKind kind;
  uint32_t offset;
  uint32_t size;  // Text: the room (max); Bytes: the count; otherwise unused
};

const std::vector<ShowField>& ConfigShowFields();
const std::vector<ShowField>& AreaShowFields();
const std::vector<ShowField>& SubscrShowFields();
const std::vector<ShowField>& GroupShowFields();
// Users: the common part, then the part of the record's type (a type out of range has none).
const std::vector<ShowField>& UserShowFields(uint8_t type);
// Lists: the header's fields or a member's.
const std::vector<ShowField>& ListShowFields(uint8_t kind);

// "name = value\n" for every field of the record; texts quoted, bytes outside 32-126 escaped.
// config: the configuration record, whose AKA table names the AKAs of an AKA set.
std::string ShowRecord(std::span<const uint8_t> rec, const std::vector<ShowField>& fields,
                       std::span<const uint8_t> config);

}  // namespace korv::confedit
