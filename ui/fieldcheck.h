// Reading numbers typed into fields, and the library's check for 5-character number fields.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ftnaddress.h"
#include "ui/form.h"

namespace korv {

// A whole number as the DOS programs read one: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing after them. A number outside min..max is
// unreadable too, so a typed value never wraps into another one.
bool NumberRead(std::string_view text, int64_t min, int64_t max, int64_t& out);

// For fields of mask "%%%%%": the value, stripped of blanks, must read as a number 0-65535;
// it is then written back left-aligned in 5 characters. Otherwise it stays as typed and the
// result is false, which keeps the user in the field.
bool FieldCheckNumber(std::string& value);

// For address fields: the text must be an FTN address (blank stands for 0); it is then written
// back in its canonical form, padded to the field, and stored in *parsed when given. Otherwise
// a box says why (as the tester's batch mode does, naming the field) and the user stays.
FieldCheck FieldCheckAddress(std::string name, FtnAddress* parsed = nullptr);

}  // namespace korv
