// The form loop: moves between the fields and starts the editor.
#include "ui/colours.h"
#include "ui/form_table.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"

namespace korv {

namespace {

using form::Field;

constexpr uint8_t kCtrlY = 25;

// Follows the previous or next links to the nearest enabled field. Thirty steps visit every
// field a form can have, so a ring of disabled fields cannot hold the loop: it stays put.
int Step(int from, bool forward) {
  int index = from;
  for (int steps = 0; steps < kFormFields; ++steps) {
    const Field* f = form::At(index);
    index = f ? (forward ? f->next : f->previous) : 0;
    if (index == 0) return from;
    if (form::Enabled(index)) return index;
  }
  return from;
}

void Toggle(int index, Field& f) {
  int chosen = int{*f.toggle} - int{f.base};
  *f.toggle = chosen >= f.length ? f.base : static_cast<uint8_t>(*f.toggle + 1);
  form::Draw(index, role::kFieldCurrent);
  if (FieldProcedure change = f.procedure) change();
}

// Enter on the current field; a typed character or Ctrl+Y starts the editor with that key.
void Act(int index, KeyPress k) {
  if (!form::Enabled(index)) return;
  Field& f = *form::At(index);
  if (f.kind == form::Kind::Toggle) {
    if (k.code == key::kEnter) Toggle(index, f);
    return;
  }
  if (k.code == key::kEnter) form::Edit(index, std::nullopt, {});
  else form::Edit(index, k, {});
}

bool StartsEditing(KeyPress k) {
  return k.code == key::kEnter || (k.code == 0 && (k.character == kCtrlY || (k.character >= 32 && k.character <= 126)));
}

}  // namespace

void FormRun() {
  form::Table& t = form::Current();
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().form);
  FormDraw();
  if (!form::Enabled(t.current)) t.current = Step(t.current, true);
  for (int drawn = 0;;) {
    if (drawn != t.current) {
      if (drawn != 0) FieldDraw(drawn);
      form::Draw(t.current, role::kFieldCurrent);
      drawn = t.current;
    }
    KeyPress k{KeyRead(), KeyCurrentChar()};
    if (k.code == key::kEsc || k.code == key::kF10) break;
    if (k.code == key::kUp || k.code == key::kLeft) t.current = Step(t.current, false);
    else if (k.code == key::kDown || k.code == key::kRight) t.current = Step(t.current, true);
    else if (k.code == key::kF1) {
      const Field* f = form::At(t.current);
      if (f && f->topic != 0) HelpShow(f->topic);
    } else if (StartsEditing(k)) {
      Act(t.current, k);
    }
  }
  FieldDraw(t.current);
  KeyHelpRestore();
}

}  // namespace korv
