// A test with a directory of its own and the log written into it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "tests/support/tempdir.h"

namespace korv::test {

class LoggedTest : public ::testing::Test {
 protected:
  void SetUp() override { LogSetFileName(t / "KORVANE.LOG"); }
  void TearDown() override { LogClose(); }
  // The log so far; closing it first puts every line on disk.
  std::string Log() {
    LogClose();
    return t.Read("KORVANE.LOG");
  }
  TempDir t;
};

}  // namespace korv::test
