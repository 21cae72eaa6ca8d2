/*
 * Supplies a fixed 80 x 25 colour backend that never displays anything and reports itself
 * headless. Every key read returns Esc with character 27, and no key is ever waiting, so callers
 * can test ScreenHeadless and stop.
 */
#include "ui/backend_headless.h"

namespace korv {

namespace {

class HeadlessBackend final : public ScreenBackend {
 public:
  int Columns() const override { return 80; }
  int Rows() const override { return 25; }
  bool HasColour() const override { return true; }
  bool ChecksSize() const override { return false; }
  bool Headless() const override { return true; }
  void Show(const CellGrid&, const CursorState&) override {}
  // Nobody can answer, so every wait ends at once.
  KeyPress ReadKey() override { return KeyPress{key::kEsc, 27}; }
  bool KeyWaiting() override { return false; }
  void Bell() override {}
  void Close() override {}
};

}  // namespace

std::unique_ptr<ScreenBackend> HeadlessBackendOpen() { return std::make_unique<HeadlessBackend>(); }

}  // namespace korv
