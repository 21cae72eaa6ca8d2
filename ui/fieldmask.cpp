/*
 * Edits a string in place against a mask while keeping its length. Each change either overwrites
 * blanks or removes one character and inserts another within the same run. Left and Right step
 * only between editable positions. Home, End and the word moves set the cursor directly.
 */
#include "ui/fieldmask.h"

#include "core/text.h"

namespace korv {

namespace {

bool Digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool Printable(uint8_t c) { return (c >= 32 && c <= 126) || (c >= 128 && c <= 254); }

}  // namespace

char MaskedText::MaskAt(int position) const {
  // Positions beyond the mask read as a backslash, which accepts nothing and is not editable.
  return position < static_cast<int>(mask_.size()) ? mask_[static_cast<size_t>(position)] : '\\';
}

bool MaskedText::Editable(int position) const {
  char m = MaskAt(position);
  return m == '#' || m == '%' || m == '$' || m == '@';
}

bool MaskedText::Accepts(int position, uint8_t c) const {
  switch (char m = MaskAt(position)) {
    case '#': return Digit(c) || c == ' ' || c == '-';
    case '%': return Digit(c) || c == ' ' || c == '-' || c == '.';
    case '$':
    case '@': return Printable(c);
    case '\\': return false;
    // Any other mask character is a literal that accepts only itself.
    default: return c == static_cast<uint8_t>(m);
  }
}

int MaskedText::RunEnd() const {
  // The run goes from the cursor to the first different mask character: in "##:##" with the cursor
  // at 0, RunEnd is 2.
  int end = cursor_ + 1;
  while (end < Length() && MaskAt(end) == MaskAt(cursor_)) ++end;
  return end;
}

void MaskedText::Type(uint8_t character) {
  if (cursor_ >= Length() || !Accepts(cursor_, character)) return;
  char c = static_cast<char>(character);
  if (MaskAt(cursor_) == '@') c = UpperChar(c);
  // Dropping the run's last character before inserting at the cursor keeps the length. Typing "5"
  // at position 0 of "12:34" removes the "2" and gives "51:34".
  value_.erase(value_.begin() + RunEnd() - 1);
  value_.insert(value_.begin() + cursor_, c);
  Right();
}

void MaskedText::BlankEditable() {
  for (int i = 0; i < Length(); ++i)
    if (Editable(i)) value_[static_cast<size_t>(i)] = ' ';
}

void MaskedText::Clear() {
  BlankEditable();
  cursor_ = 0;
}

void MaskedText::Left() {
  for (int i = cursor_ - 1; i >= 0; --i)
    if (Editable(i)) return void(cursor_ = i);
}

void MaskedText::Right() {
  for (int i = cursor_ + 1; i < Length(); ++i)
    if (Editable(i)) return void(cursor_ = i);
}

void MaskedText::WordLeft() {
  int i = cursor_ - 1;
  while (i >= 0 && (Blank(i) || !Editable(i))) --i;
  while (i >= 0 && Editable(i) && !Blank(i)) --i;
  cursor_ = i + 1;
}

void MaskedText::WordRight() {
  int i = cursor_;
  while (i < Length() && Editable(i) && !Blank(i)) ++i;
  while (i < Length() && (Blank(i) || !Editable(i))) ++i;
  if (i < Length()) cursor_ = i;
  else if (Length() > 0) cursor_ = Length() - 1;
}

void MaskedText::End() {
  int last = Length() - 1;
  while (last >= 0 && Blank(last)) --last;
  // An all-blank value puts the cursor at 0; a value whose last position is not blank puts the
  // cursor on that position.
  cursor_ = last < 0 ? 0 : last == Length() - 1 ? last : last + 1;
}

void MaskedText::Delete() {
  if (cursor_ >= Length() || !Editable(cursor_)) return;
  int end = RunEnd();
  value_.erase(value_.begin() + cursor_);
  value_.insert(value_.begin() + end - 1, ' ');
}

void MaskedText::Backspace() {
  int before = cursor_;
  Left();
  if (cursor_ != before) Delete();
}

void MaskedText::InsertBlank() {
  if (cursor_ >= Length() || !Editable(cursor_)) return;
  int end = RunEnd();
  value_.erase(value_.begin() + end - 1);
  value_.insert(value_.begin() + cursor_, ' ');
}

void MaskedText::ClearToEnd() {
  for (int i = cursor_; i < Length(); ++i) value_[static_cast<size_t>(i)] = ' ';
}

}  // namespace korv
