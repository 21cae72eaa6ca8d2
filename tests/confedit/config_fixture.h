// A configuration file with the defaults in a temporary directory, a scripted screen, and the
// comparison of the saved record with the bytes a test expects to have changed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tests/support/record_changes.h"
#include "tests/support/tempdir.h"
#include "tests/ui/screen_fixture.h"
#include "ui/keys.h"

namespace korv::test {

inline constexpr KeyPress kEnter{key::kEnter, 13}, kEsc{key::kEsc, 27}, kDown{key::kDown, 0}, kUp{key::kUp, 0};
inline constexpr KeyPress kIns{key::kIns, 0}, kDel{key::kDel, 0}, kF10{key::kF10, 0}, kRight{key::kRight, 0};

inline Change Txt(const char* name, TextField f, const std::string& v) {
  return {name, f.offset, std::string(1, char(v.size())) + v};
}
inline Change Byt(const char* name, uint32_t off, uint8_t v) { return {name, off, std::string(1, char(v))}; }
inline Change Wrd(const char* name, uint32_t off, uint16_t v) {
  return {name, off, std::string{char(v & 0xFF), char(v >> 8)}};
}
inline Change Lng(const char* name, uint32_t off, int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint32_t(v) >> (8 * i));
  return {name, off, s};
}

class ConfigScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Configuration& c = Config();
    c.fileName = dir / "KRVCFG.TDB";
    ConfigSetDefaults(c.record);
    c.record.SetText(cfg::SystemPath, dir.path());
    c.record.SetText(cfg::LogFileName, dir.path() + "KORVANE.LOG");  // as loading leaves it
    c.systemPath = dir.path();
    ASSERT_TRUE(ConfigSave());
    before = dir.Read("KRVCFG.TDB");
    ASSERT_EQ(before.size(), 26u + cfg::kRecordSize);
  }
  void TearDown() override {
    DbCloseAll();
    ScreenTest::TearDown();
  }

  void Keys(const std::vector<KeyPress>& keys) {
    for (KeyPress k : keys) screen_->Push({k});
  }
  // Typed characters then Enter.
  void Type(const std::string& text) {
    for (char ch : text) screen_->Push({KeyPress{0, uint8_t(ch)}});
    screen_->Push({kEnter});
  }
  // Whether the text stood on the screen at any key read so far.
  bool Shown(const std::string& text) const {
    for (int n = 1; n <= screen_->KeysRead(); ++n)
      for (int row = 1; row <= 25; ++row)
        if (screen_->Seen(n).Text(1, row, 80).find(text) != std::string::npos) return true;
    return false;
  }
  void Down(int n = 1) {
    for (int i = 0; i < n; ++i) screen_->Push({kDown});
  }

  // Saves and compares the file with the old one patched by the changes: every other byte
  // must be as it was.
  void ExpectSaved(const std::vector<Change>& changes) {
    ASSERT_TRUE(ConfigSave());
    const std::string after = dir.Read("KRVCFG.TDB");
    constexpr size_t kHeader = 26;
    EXPECT_EQ(after.substr(0, kHeader), before.substr(0, kHeader));
    ExpectRecordChanges(before.substr(kHeader), after.substr(std::min(after.size(), kHeader)), changes, "record");
  }

  TempDir dir;
  std::string before;
};

}  // namespace korv::test
