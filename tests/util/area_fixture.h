// Systems for the maintenance tests: a screen that shows nothing over a system directory and, for
// AreaTest, the databases open with the default configuration (netmail in a Squish base, so that
// the renumbering runs leave it alone).
#pragma once
#include <gtest/gtest.h>

#include "tests/tdb/database_fixture.h"
#include "ui/backend_headless.h"
#include "ui/screen.h"

namespace korv::test {

class ScreenTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    ScreenUseBackend(HeadlessBackendOpen());
    ScreenOpen("Korvane Util", "0.92 gamma");
  }
  void TearDown() override {
    ScreenClose();
    DatabaseTest::TearDown();
  }
};

class AreaTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    Config().record.SetByte(cfg::NetmailType, 2);
  }
  // An area of a base type (1 *.MSG, 2 Squish, 3 JAM) at path in the system directory, group A.
  AreaRecord NewArea(const std::string& tag, uint8_t type, const std::string& path, uint16_t age = 0,
                     uint16_t limit = 0) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::FidoName, tag);
    a.SetByte(area::FidoBaseType, type);
    a.SetText(area::FidoPath, sys / path);
    a.SetDword(area::Groups, 1);
    a.SetWord(area::FidoAge, age);
    a.SetWord(area::FidoLimit, limit);
    return a;
  }
  uint16_t AddArea(const std::string& tag, uint8_t type, const std::string& path, uint16_t age = 0,
                   uint16_t limit = 0) {
    return AreaAppend(NewArea(tag, type, path, age, limit));
  }
};

}  // namespace korv::test
