// The field editor: one text field edited in place, character by character, against its mask.
#include "ui/colours.h"
#include "ui/fieldmask.h"
#include "ui/form_table.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/screen.h"

namespace korv {

namespace form {

namespace {

constexpr uint8_t kCtrlY = 25;

bool Printable(const KeyPress& k) { return k.code == 0 && k.character >= 32 && k.character <= 126; }

// The screen column of the cursor; a scrolling field's window follows it.
int Follow(Field& f, int position) {
  int half = f.width / 2;
  if (f.width >= f.length || position < half) {
    f.offset = 1;
    return f.column + position;
  }
  if (position > f.length - half) {
    f.offset = f.length - f.width + 1;
    return f.column + position - (f.length - f.width);
  }
  f.offset = position - half + 1;
  return f.column + half;
}

// A check that rewrites the value cannot change its length. Callbacks run on copies: one that
// opens a dialog of its own replaces the form table until it pops it again.
bool Checked(Field& f) {
  if (!f.check) return true;
  FieldCheck check = f.check;
  bool ok = check(*f.value);
  Value(f);
  return ok;
}

void Move(Field& f, MaskedText& text, uint8_t code) {
  switch (code) {
    case key::kLeft: return text.Left();
    case key::kRight: return text.Right();
    case key::kCtrlLeft: return text.WordLeft();
    case key::kCtrlRight: return text.WordRight();
    case key::kHome: return text.Home();
    case key::kEnd: return text.End();
    case key::kDel: return text.Delete();
    case key::kBackspace: return text.Backspace();
    case key::kIns: return text.InsertBlank();
    case key::kCtrlEnd: return text.ClearToEnd();
    case key::kF1:
      if (f.topic != 0) HelpShow(f.topic);
      return;
  }
}

// True when the key leaves the field.
bool Handle(Field& f, MaskedText& text, const std::string& saved, KeyPress k, const KeySet& exitKeys) {
  if (k.code == 0) {
    if (k.character == kCtrlY) text.Clear();
    else text.Type(k.character);
    return false;
  }
  if (k.code == key::kEsc) {
    *f.value = saved;
    return true;
  }
  if (k.code == key::kEnter || exitKeys.Has(k.code)) return Checked(f);
  Move(f, text, k.code);
  return false;
}

void EditText(int index, Field& f, std::optional<KeyPress> first, const KeySet& exitKeys) {
  const std::string saved = Value(f);
  MaskedText text(*f.value, f.mask);
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().fieldEdit);
  bool leave = false;
  if (first) {
    if (Printable(*first)) text.BlankEditable();
    leave = Handle(f, text, saved, *first, exitKeys);
  }
  while (!leave) {
    int column = Follow(f, text.Cursor());
    Draw(index, role::kFieldCurrent);
    CursorGoto(column, f.row);
    CursorShow();
    KeyRead();
    leave = Handle(f, text, saved, {KeyCurrentCode(), KeyCurrentChar()}, exitKeys);
  }
  f.offset = 1;
  Draw(index, role::kFieldCurrent);
  CursorHide();
  KeyHelpRestore();
}

}  // namespace

void Edit(int index, std::optional<KeyPress> first, const KeySet& exitKeys) {
  Field* f = At(index);
  if (!f || !f->inUse) return;
  if (f->kind == Kind::Text) return EditText(index, *f, first, exitKeys);
  if (f->kind != Kind::List) return;
  Draw(index, role::kWindow);
  if (FieldProcedure pick = f->procedure) pick();
  Draw(index, role::kFieldCurrent);
}

}  // namespace form

void FieldEditCurrent(const KeySet& exitKeys) {
  int index = form::Current().current;
  form::Draw(index, role::kFieldCurrent);
  form::Edit(index, std::nullopt, exitKeys);
}

void FieldEditCurrentTyped(const KeySet& exitKeys) {
  int index = form::Current().current;
  form::Draw(index, role::kFieldCurrent);
  KeyRead();
  KeyPress k{KeyCurrentCode(), KeyCurrentChar()};
  if (k.code == key::kEnter || k.code == key::kEsc) return;  // the value stands, or is left
  form::Edit(index, k, exitKeys);  // a character replaces the value, any other key edits it
}

}  // namespace korv
