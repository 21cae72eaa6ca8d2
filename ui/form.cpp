/*
 * Holds the current form as a global table of numbered field slots, 1 to kFormFields, plus a stack
 * of saved tables for nested dialogs. Define functions fill a given slot and set its previous/next
 * links. Add functions take the slot after the count in use and chain it after the field defined
 * last. Fields hold pointers to the caller's variables, so those variables must stay alive while
 * the table is in use. Text values are padded or cut to the field length.
 */
#include "ui/form.h"

#include <algorithm>
#include <vector>

#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form_table.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace form {

namespace {

Table g_table;
std::vector<Table> g_stack;

int Separators(std::string_view options) {
  // Options are separated by '|', so n separators mean n + 1 options.
  return static_cast<int>(std::count(options.begin(), options.end(), '|'));
}

std::string_view Option(std::string_view options, int n) {
  // Skips n options: option 1 of "off|on|auto" is "on".
  for (; n > 0; --n) options.remove_prefix(std::min(options.find('|') + 1, options.size()));
  return options.substr(0, options.find('|'));
}

void DrawToggle(const Field& f) {
  // The chosen option is drawn in upper case and the others in lower case, with single blanks
  // between them.
  int chosen = int{*f.toggle} - int{f.base};
  WriteGoto(f.column, f.row);
  // For toggles, length holds the separator count, so n runs over every option.
  for (int n = 0; n <= f.length; ++n) {
    std::string_view option = Option(f.mask, n);
    WriteText(n == chosen ? UpperText(option) : LowerText(option));
    if (n < f.length) WriteText(" ");
  }
}

void DrawText(Field& f) {
  std::string& value = Value(f);
  // A field wide enough for its whole value is written plainly; otherwise only the window starting
  // at offset is shown.
  if (f.width >= f.length) return WriteAt(f.column, f.row, value);
  std::string shown = FitRight(std::string_view(value).substr(static_cast<size_t>(f.offset - 1)), f.width);
  // Marker characters replace the first or last shown cell when text lies before or after the
  // window. With length 20, width 8 and offset 5, the field shows positions 5-12 with markers at
  // both ends.
  if (f.offset > 1) shown.front() = '\x11';
  if (f.offset - 1 + f.width < f.length) shown.back() = '\x10';
  WriteAt(f.column, f.row, shown);
}

}  // namespace

Table& Current() { return g_table; }

Field* At(int index) {
  if (index < 1 || index > kFormFields) return nullptr;
  // Slots are 1-based; index 0 and any index above kFormFields give null.
  return &g_table.fields[static_cast<size_t>(index - 1)];
}

bool Enabled(int index) {
  const Field* f = At(index);
  return f && f->inUse && !f->disabled;
}

std::string& Value(Field& f) {
  // Fits the bound variable to the field length in place, so every caller sees exactly length
  // characters.
  if (static_cast<int>(f.value->size()) != f.length) *f.value = FitRight(*f.value, f.length);
  return *f.value;
}

void Draw(int index, uint8_t role) {
  Field* f = At(index);
  if (!f || !f->inUse) return;
  ColourSelect(role);
  switch (f->kind) {
    case Kind::Toggle: return DrawToggle(*f);
    case Kind::List: return WriteAt(f->column, f->row, FitRight(*f->value, f->length));
    case Kind::Text: return DrawText(*f);
  }
}

void FormStackClear() { g_stack.clear(); }

}  // namespace form

namespace {

using form::Field;
using form::Kind;

// The number of the field an appending definition takes, linked after the one before it.
int Append() {
  form::Table& t = form::Current();
  int index = t.count + 1;
  // The new slot is count + 1, and the field defined last gets its next link pointed at it.
  if (Field* before = form::At(t.last)) before->next = index;
  return index;
}

Field* Define(int index, Kind kind, int column, int row, int previous, int next) {
  Field* f = form::At(index);
  if (!f) return nullptr;
  form::Table& t = form::Current();
  // Redefining a slot already in use leaves the count unchanged.
  if (!f->inUse) ++t.count;
  t.last = index;
  *f = Field{};
  f->inUse = true;
  f->kind = kind;
  f->column = column;
  f->row = row;
  f->previous = previous;
  f->next = next;
  return f;
}

// A value of the wrong length would let the editor run past its end: it is reported, then
// padded or cut to the field's length.
void CheckLength(const char* routine, int index, const std::string& value, int length) {
  // Only reports the problem. Text fields are fitted right after this in DefineText; list fields
  // are fitted only in the copy that is drawn.
  if (static_cast<int>(value.size()) == length) return;
  MessageShow(std::string("Error (") + routine + "): String has incorrect length in field " +
              std::to_string(index));
}

void DefineText(const char* routine, int index, int column, int row, int length, int width,
                int previous, int next, std::string& value, std::string_view mask, FieldCheck check) {
  Field* f = Define(index, Kind::Text, column, row, previous, next);
  if (!f) return;
  f->length = std::max(length, 0);
  f->width = std::max(width, 0);
  f->value = &value;
  f->mask = std::string(mask);
  f->check = std::move(check);
  CheckLength(routine, index, value, f->length);
  form::Value(*f);
}

}  // namespace

void FieldDefineOne(int index, int column, int row, int width, int previous, int next,
                    std::string& value, std::string_view mask) {
  DefineText("FieldDefineOne", index, column, row, width, width, previous, next, value, mask, {});
}

void FieldDefineLongOne(int index, int column, int row, int length, int width, int previous, int next,
                        std::string& value, std::string_view mask, FieldCheck check) {
  DefineText("FieldDefineLongOne", index, column, row, length, width, previous, next, value, mask,
             std::move(check));
}

void FieldDefineCheckOne(int index, int column, int row, int width, int previous, int next,
                         std::string& value, std::string_view mask, FieldCheck check) {
  DefineText("FieldDefineCheckOne", index, column, row, width, width, previous, next, value, mask,
             std::move(check));
}

void FieldDefineList(int index, int column, int row, int length, int previous, int next,
                     std::string& value, FieldProcedure pick) {
  Field* f = Define(index, Kind::List, column, row, previous, next);
  if (!f) return;
  f->length = std::max(length, 0);
  f->value = &value;
  f->procedure = std::move(pick);
  CheckLength("FieldDefineList", index, value, f->length);
}

void FieldDefineToggles(int index, int column, int row, int previous, int next, uint8_t& value,
                        std::string_view options, uint8_t base, FieldProcedure change) {
  Field* f = Define(index, Kind::Toggle, column, row, previous, next);
  if (!f) return;
  f->length = form::Separators(options);
  f->mask = std::string(options);
  f->toggle = &value;
  f->base = base;
  f->procedure = std::move(change);
  int chosen = int{value} - int{base};
  // A value within base..base+separators is kept; any other value is reported in two lines and
  // reset to base.
  if (chosen >= 0 && chosen <= f->length) return;
  MessageShowTwo("FieldDefineToggles current value (" + std::to_string(value) + ") is invalid for field " +
                     std::to_string(index) + ".",
                 "Selection has been reset to the first option (" + std::to_string(base) + ").");
  value = base;
}

void FieldAddOne(int column, int row, int width, std::string& value, std::string_view mask) {
  int previous = form::Current().last;
  // Each added field links back to the field defined last and forward to field 1, so leaving the
  // last added field wraps to the first.
  FieldDefineOne(Append(), column, row, width, previous, 1, value, mask);
}

void FieldAddLongOne(int column, int row, int length, int width, std::string& value,
                     std::string_view mask, FieldCheck check) {
  int previous = form::Current().last;
  FieldDefineLongOne(Append(), column, row, length, width, previous, 1, value, mask, std::move(check));
}

void FieldAddCheckOne(int column, int row, int width, std::string& value, std::string_view mask,
                      FieldCheck check) {
  int previous = form::Current().last;
  FieldDefineCheckOne(Append(), column, row, width, previous, 1, value, mask, std::move(check));
}

void FieldAddList(int column, int row, std::string& value, FieldProcedure pick) {
  int previous = form::Current().last;
  // The list field's length is taken from the value's current size.
  FieldDefineList(Append(), column, row, static_cast<int>(value.size()), previous, 1, value, std::move(pick));
}

void FieldAddToggles(int column, int row, uint8_t& value, std::string_view options, uint8_t base,
                     FieldProcedure change) {
  int previous = form::Current().last;
  FieldDefineToggles(Append(), column, row, previous, 1, value, options, base, std::move(change));
}

// Drops every field; tables saved on the stack stay as they are.
void FormClear() { form::Current() = form::Table{}; }

namespace {

// Index 0 names the field defined last.
Field* Named(int index) { return form::At(index == 0 ? form::Current().last : index); }

Field* NamedOrLast(int index) {
  Field* f = form::At(index);
  // An unused or out-of-range index falls back to the field defined last, unlike Named, which maps
  // only 0.
  return f && f->inUse ? f : form::At(form::Current().last);
}

}  // namespace

void FieldHelpSet(int index, uint16_t topic) {
  if (Field* f = Named(index)) f->topic = topic;
}

void FieldDisable(int index) {
  if (Field* f = NamedOrLast(index)) f->disabled = true;
}

void FieldEnable(int index) {
  if (Field* f = NamedOrLast(index)) f->disabled = false;
}

void FormStartAt(int index) {
  int chosen = index == 0 ? form::Current().last : index;
  // An out-of-range index leaves the current field unchanged.
  if (form::At(chosen)) form::Current().current = chosen;
}

int FormCurrentField() { return form::Current().current; }

void FieldDraw(int index) {
  // Unused slots draw nothing, because form::Draw returns for them.
  if (Field* f = form::At(index)) form::Draw(index, f->disabled ? role::kFieldDisabled : role::kField);
}

void FormDraw() {
  for (int i = 1; i <= kFormFields; ++i) FieldDraw(i);
}

void FormPush() { form::g_stack.push_back(form::Current()); }

void FormPop() {
  if (form::g_stack.empty()) return;
  // Replaces the whole current table, field pointers and callbacks included, with the saved one.
  form::Current() = std::move(form::g_stack.back());
  form::g_stack.pop_back();
}

}  // namespace korv
