// The form table shared by the definitions, the form loop and the field editor.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/form.h"
#include "ui/keys.h"

namespace korv::form {

enum class Kind { Text, List, Toggle };

struct Field {
  bool inUse = false;
  bool disabled = false;
  Kind kind = Kind::Text;
  int column = 0, row = 0;
  int offset = 1;  // first character shown, for scrolling fields
  int width = 0;   // cells on screen
  int length = 0;  // characters of the value; toggles: the number of "|" in the options
  int previous = 0, next = 0;
  std::string* value = nullptr;
  std::string mask;  // toggles: the options, "|" between them
  FieldProcedure procedure;
  FieldCheck check;
  uint16_t topic = 0;
  uint8_t* toggle = nullptr;
  uint8_t base = 0;
};

struct Table {
  std::array<Field, kFormFields> fields;
  int count = 0;  // definitions made
  int last = 0;   // the field defined last
  int current = 1;
};

Table& Current();
// Null outside 1-30.
Field* At(int index);
bool Enabled(int index);
// The value as long as the field, whatever the caller did to the variable meanwhile.
std::string& Value(Field& f);
void Draw(int index, uint8_t role);

// The field editor, started with a first key or none. A list field calls its picker; a
// toggle field is not edited here.
void Edit(int index, std::optional<KeyPress> first, const KeySet& exitKeys);

// ScreenOpen starts without pushed forms.
void FormStackClear();

}  // namespace korv::form
