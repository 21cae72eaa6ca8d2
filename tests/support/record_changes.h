// Checking a record rewrite byte by byte: the old bytes patched by the expected changes, and
// every other byte as it was.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korv::test {

// One expected change: the bytes at an offset of the record.
struct Change {
  const char* name;
  uint32_t offset;
  std::string bytes;
};

// Names each differing byte with the change it falls in; where names the record in failures.
inline void ExpectRecordChanges(const std::string& before, const std::string& after, const std::vector<Change>& changes,
                                const std::string& where) {
  std::string expected = before;
  for (const Change& c : changes) expected.replace(c.offset, c.bytes.size(), c.bytes);
  ASSERT_EQ(after.size(), expected.size()) << where;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == expected[i]) continue;
    std::string field = "an untouched byte";
    for (const Change& c : changes)
      if (i >= c.offset && i < c.offset + c.bytes.size()) field = c.name;
    ADD_FAILURE() << where << " offset " << i << " (" << field << "): got " << int(uint8_t(after[i])) << ", expected "
                  << int(uint8_t(expected[i]));
  }
}

}  // namespace korv::test
