// Opens the screen on the test backend; tests read the grid and script the keys.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "ui/backend_scripted.h"
#include "ui/screen.h"

namespace korv::test {

// Opens an 80 x 25 colour screen (or the given size) titled "Test" version "1.0".
inline ScriptedBackend* OpenScriptedScreen(int columns = 80, int rows = 25, bool colour = true) {
  auto backend = std::make_unique<ScriptedBackend>(columns, rows, colour);
  ScriptedBackend* raw = backend.get();
  ScreenUseBackend(std::move(backend));
  ScreenOpen("Test", "1.0");
  return raw;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VIDEO");
    screen_ = OpenScriptedScreen();
  }
  void TearDown() override { ScreenClose(); }

  static std::string Text(int column, int row, int count) {
    return ScreenGrid().Text(column, row, count);
  }
  static uint8_t Char(int column, int row) { return ScreenGrid().At(column, row).character; }
  static uint8_t Attr(int column, int row) { return ScreenGrid().At(column, row).attribute; }

  ScriptedBackend* screen_ = nullptr;  // owned by the screen until ScreenClose
};

}  // namespace korv::test
