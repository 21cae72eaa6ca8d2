// One text field's value edited against its mask (ui/form.h lists the mask characters): the
// cursor and the changes the field editor's keys make. "#", "%", "$" and "@" are the editable
// positions; a run is the stretch of equal mask characters from the cursor on, and typing
// or deleting shifts only the run, so fixed characters such as the ":" of "##:##" stay put.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class MaskedText {
 public:
  // The value keeps its length; positions beyond the mask are fixed.
  MaskedText(std::string& value, std::string_view mask) : value_(value), mask_(mask) {}

  int Cursor() const { return cursor_; }
  int Length() const { return static_cast<int>(value_.size()); }

  // Inserts the character into the run when the position accepts it, then moves as Right.
  void Type(uint8_t character);
  void BlankEditable();
  // Ctrl+Y: every editable position blank, the cursor at the start.
  void Clear();
  void Left();
  void Right();
  void WordLeft();
  void WordRight();
  void Home() { cursor_ = 0; }
  // Just after the last non-blank character, or onto it when it is the last position.
  void End();
  // The run moves one place left and a blank enters at its end.
  void Delete();
  // To the previous editable position, then Delete; nothing at the first position.
  void Backspace();
  // A blank at the cursor; the run moves right and loses its last character.
  void InsertBlank();
  // Blanks from the cursor to the end, fixed positions included.
  void ClearToEnd();

 private:
  char MaskAt(int position) const;
  bool Editable(int position) const;
  bool Accepts(int position, uint8_t character) const;
  bool Blank(int position) const { return value_[static_cast<size_t>(position)] == ' '; }
  int RunEnd() const;

  std::string& value_;
  std::string_view mask_;
  int cursor_ = 0;
};

}  // namespace korv
