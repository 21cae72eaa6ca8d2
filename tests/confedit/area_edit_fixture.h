// The area editor on a scripted screen over an empty system: areas made to measure, scripted
// keys, and records compared with what a test expects to have changed.
#pragma once
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "tests/confedit/area_fixture.h"
#include "tests/confedit/config_fixture.h"
#include "tests/ui/screen_fixture.h"

namespace korv::test {

inline constexpr KeyPress kF2{key::kF2, 0}, kF5{key::kF5, 0}, kF6{key::kF6, 0};

class AreaEditorTest : public AreaSystemTest {
 protected:
  void SetUp() override {
    unsetenv("VIDEO");
    screen_ = OpenScriptedScreen();
    AreaSystemTest::SetUp();
  }
  void TearDown() override {
    AreaSystemTest::TearDown();
    ScreenClose();
  }

  static uint16_t AddArea(const std::string& name, GroupSet groups = 1, uint8_t baseType = 2, const char* path = nullptr) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetByte(area::Deleted, 0);
    a.SetText(area::FidoName, name);
    a.SetText(area::UsenetName, LowerText(name));
    a.SetDword(area::Groups, groups);
    a.SetByte(area::FidoBaseType, baseType);
    a.SetText(area::FidoPath, path ? std::string(path) : "/BASES/" + name);
    a.SetWord(area::FidoAge, 7);
    a.SetWord(area::FidoLimit, 70);
    return AreaAppend(a);
  }
  static std::string Bytes(uint32_t nr) {
    AreaRecord a;
    AreaRead(nr, a);
    return std::string(a.Span().begin(), a.Span().end());
  }

 public:
  void Keys(const std::vector<KeyPress>& keys) {
    for (KeyPress k : keys) screen_->Push({k});
  }
  void Chars(const std::string& text) {
    for (char ch : text) screen_->Push({KeyPress{0, uint8_t(ch)}});
  }
  // Typed characters then Enter.
  void Type(const std::string& text) { Chars(text), Keys({kEnter}); }
  void Down(int n) {
    for (int i = 0; i < n; ++i) Keys({kDown});
  }
  void Up(int n) {
    for (int i = 0; i < n; ++i) Keys({kUp});
  }
  void Dump() const {
    for (int n = 1; n <= screen_->KeysRead(); ++n) {
      std::printf("--- key %d\n", n);
      for (int row = 1; row <= 25; ++row) std::printf("%s\n", screen_->Seen(n).Text(1, row, 80).c_str());
    }
  }
  // Whether the text was on the screen at any key read.
  bool Saw(const std::string& text) const {
    for (int n = 1; n <= screen_->KeysRead(); ++n)
      for (int row = 1; row <= 25; ++row)
        if (screen_->Seen(n).Text(1, row, 80).find(text) != std::string::npos) return true;
    return false;
  }

 protected:
  // The record against its old bytes patched by the changes: every other byte as it was.
  static void ExpectArea(uint32_t nr, const std::string& before, const std::vector<Change>& changes, const std::string& what) {
    ExpectRecordChanges(before, Bytes(nr), changes, what + ": area " + std::to_string(nr));
  }

  ScriptedBackend* screen_ = nullptr;
};

}  // namespace korv::test
