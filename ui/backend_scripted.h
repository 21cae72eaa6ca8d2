// The test backend: a grid of any size and a queue of scripted keys. When the script runs
// out every key is Esc, so no dialog can wait forever.
#pragma once
#include <deque>
#include <initializer_list>
#include <vector>

#include "ui/screen_backend.h"

namespace korv {

class ScriptedBackend final : public ScreenBackend {
 public:
  ScriptedBackend(int columns = 80, int rows = 25, bool colour = true)
      : columns_(columns), rows_(rows), colour_(colour) {}

  void Push(std::initializer_list<KeyPress> keys) { keys_.insert(keys_.end(), keys); }
  int KeysRead() const { return keysRead_; }
  int Flushes() const { return flushes_; }
  int Bells() const { return bells_; }
  // The grid and cursor as last shown: what a user would have seen at the last key wait.
  const CellGrid& Shown() const { return shown_; }
  const CursorState& Cursor() const { return cursor_; }
  // The grid as shown when the n-th key (from 1) was read.
  const CellGrid& Seen(int n) const { return seen_.at(static_cast<size_t>(n - 1)); }

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  bool HasColour() const override { return colour_; }
  bool ChecksSize() const override { return true; }
  bool Headless() const override { return false; }
  void Show(const CellGrid&, const CursorState& cursor) override;
  KeyPress ReadKey() override;
  bool KeyWaiting() override { return !keys_.empty(); }
  void Bell() override { ++bells_; }
  void Close() override {}

 private:
  int columns_;
  int rows_;
  bool colour_;
  std::deque<KeyPress> keys_;
  int keysRead_ = 0;
  int flushes_ = 0;
  int bells_ = 0;
  CellGrid shown_;
  std::vector<CellGrid> seen_;
  CursorState cursor_;
};

}  // namespace korv
