// Data-entry forms: up to 30 fields placed on a window the caller has drawn, each bound to a
// variable of the caller. Text fields are edited in place against a mask, one character per
// position of the value:
//   "#" digits, blank and "-"          "%" digits, blank, "-" and "."
//   "$" any character 32-126, 128-254  "@" as "$", upper-cased
//   "\" nothing (fixed)                any other character: only itself (fixed)
// List fields show a text the caller's procedure picks; toggle fields cycle through options
// written "no|yes". The caller's variables change as the user types; the caller decides
// afterwards what to keep. The variables must live as long as the form.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/keyset.h"

namespace korv {

inline constexpr int kFormFields = 30;

// Called with the value when the user leaves an edited field; the field is left only on true.
// It may rewrite the value.
using FieldCheck = std::function<bool(std::string& value)>;
// A list field's picker (it updates the value itself), or a toggle's change notice.
using FieldProcedure = std::function<void()>;

// Field numbers run 1-30; previous and next name the fields the arrow keys go to (0: none).
// A value whose length differs from the field's is reported and then padded or cut to fit.
void FieldDefineOne(int index, int column, int row, int width, int previous, int next,
                    std::string& value, std::string_view mask);
// length characters shown in width cells, scrolling sideways.
void FieldDefineLongOne(int index, int column, int row, int length, int width, int previous, int next,
                        std::string& value, std::string_view mask, FieldCheck check = {});
void FieldDefineCheckOne(int index, int column, int row, int width, int previous, int next,
                         std::string& value, std::string_view mask, FieldCheck check);
void FieldDefineList(int index, int column, int row, int length, int previous, int next,
                     std::string& value, FieldProcedure pick);
// base is the value of the first option. A value outside the options is reported and set to base.
void FieldDefineToggles(int index, int column, int row, int previous, int next, uint8_t& value,
                        std::string_view options, uint8_t base, FieldProcedure change = {});

// Appending forms: the field takes the next number, goes back to the field defined before it
// and forward to field 1, and becomes the next field of the one before.
void FieldAddOne(int column, int row, int width, std::string& value, std::string_view mask);
void FieldAddLongOne(int column, int row, int length, int width, std::string& value,
                     std::string_view mask, FieldCheck check = {});
void FieldAddCheckOne(int column, int row, int width, std::string& value, std::string_view mask,
                      FieldCheck check);
// The list field is as long as the value is now.
void FieldAddList(int column, int row, std::string& value, FieldProcedure pick);
void FieldAddToggles(int column, int row, uint8_t& value, std::string_view options, uint8_t base,
                     FieldProcedure change = {});

// All fields unused, the current field 1.
void FormClear();
// Index 0 means the field defined last; for FieldDisable and FieldEnable so does an unused one.
void FieldHelpSet(int index, uint16_t topic);
void FieldDisable(int index);
void FieldEnable(int index);
void FormStartAt(int index);
int FormCurrentField();

// In the disabled colour when disabled, else the field colour.
void FieldDraw(int index);
void FormDraw();

// Moves between the fields and edits them until Esc or F10 (KeyCurrentCode tells which). The
// current field stays, so the next run starts where the user left.
void FormRun();
// Edits the current field; the exit keys leave it like Enter. KeyCurrentCode tells how it was left.
void FieldEditCurrent(const KeySet& exitKeys);
// The same for a one-field dialog: a character typed first replaces the value, as typing on a
// form does; Enter first keeps the value, Esc first leaves.
void FieldEditCurrentTyped(const KeySet& exitKeys);

// A dialog on top of an open form keeps the form's table aside while it builds its own.
void FormPush();
void FormPop();

}  // namespace korv
