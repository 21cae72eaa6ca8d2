/*
 * Implements the helpers the configuration screens share. ScreenFields hands out edit buffers
 * copied from the configuration record and, on Store, writes back only those that differ. A screen
 * takes references from Text and Byte before its form runs and calls Store after FormRun; the
 * buffers sit in deques, so references stay valid as more are added. The free functions pad, mask,
 * parse and normalise field text for the screens' checks. FormWindow saves the area and opens the
 * box in its constructor and restores the area in its destructor, so the window lasts exactly as
 * long as the object.
 */
#include "confedit/screen_fields.h"

#include "core/filenames.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "tdb/basetype.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/fieldcheck.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

std::string& ScreenFields::Text(TextField f) {
  // Padded to f.max so the field's length and mask match the room the record gives the text.
  texts_.push_back({f, Padded(rec_.Text(f), f.max)});
  return texts_.back().value;
}

uint8_t& ScreenFields::Byte(uint32_t offset) {
  bytes_.push_back({offset, rec_.Byte(offset)});
  return bytes_.back().value;
}

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void ScreenFields::Store() {
  for (const TextBuffer& t : texts_) {
    std::string now = TrimRight(t.value);
    // Both sides are compared without trailing blanks, so padding alone never counts as a change.
    if (now != TrimRight(rec_.Text(t.field))) rec_.SetText(t.field, now);
  }
  for (const ByteBuffer& b : bytes_)
    if (b.value != rec_.Byte(b.offset)) rec_.SetByte(b.offset, b.value);
}

std::string Padded(std::string_view s, size_t length) {
  // Cuts to length, then fills with blanks: Padded("250", 5) is "250  " and Padded("abcdef", 3) is
  // "abc".
  std::string out(s.substr(0, std::min(s.size(), length)));
  out.resize(length, ' ');
  return out;
}

std::string Mask(char c, size_t length) { return std::string(length, c); }

std::string PathMask(size_t length) { return Mask('$', length); }

bool PathCase(std::string& value) {
  // Always accepts; only a path in DOS form is upper-cased, and the whole padded buffer is
  // converted.
  if (IsDosForm(Trim(value))) value = UpperText(value);
  return true;
}

bool ReadNumber(const std::string& value, int64_t min, int64_t max, int64_t& out) {
  return NumberRead(Trim(value), min, max, out);
}

std::string DriveLetters(const std::string& typed) {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (typed.find(c) != std::string::npos || typed.find(char(c + 32)) != std::string::npos) letters += c;
  return letters;
}

// Padded to the buffer's own size: 72 in a 2-character buffer stays "72", and 123 becomes "12".
void ShowNumber(std::string& value, int64_t n) { value = Padded(std::to_string(n), value.size()); }

bool DirectoryCheck(std::string& value) {
  std::string dir = DirectoryNormalise(Trim(value));
  if (dir.size() <= value.size()) value = Padded(dir, value.size());
  return true;
}

FieldCheck BasePathCheck(const uint8_t& type) {
  return [&type](std::string& value) {
    DirectoryCheck(value);
    std::string path = Trim(value);
    // For any type other than *.MSG, "C:\MAIL\" becomes "C:\MAIL". A one-character path such as
    // "\" keeps its separator.
    if (BaseTypeOf(type) != BaseType::Msg && path.size() > 1 && EndsWithSeparator(path)) path.pop_back();
    value = Padded(path, value.size());
    return true;
  };
}

std::optional<std::string> AskFileName(const FileNameAsk& ask) {
  constexpr int kNameLength = 79;
  std::string value = ask.defaultName;
  // Padded to 79 so that the field has its full room.
  value.resize(kNameLength, ' ');
  KeyHelpBars& bars = KeyHelpStandard();
  // The standard field-edit bar is swapped for the dialog's own and put back afterwards, with the
  // shown key help saved and restored around it.
  const std::string savedBar = bars.fieldEdit;
  bars.fieldEdit = " ^Esc~ abort  ^Enter~ accept  ^Ctrl-End~ clear rest of field";
  KeyHelpSave();
  KeyHelpShow(bars.fieldEdit);
  AreaSave(9, 17, 64, 6);
  BoxOpen(ask.doubleFrame ? role::kFrameActive : role::kWindow, ask.doubleFrame ? frame::kDouble : frame::kSingle, 9, 17, 64, 6);
  WriteAt(11, 18, ask.title);
  FormPush();
  FormClear();
  // The check refuses a missing file only when mustExist is set, and it looks the file up without
  // trailing blanks.
  FieldDefineLongOne(1, 11, 20, kNameLength, 60, 0, 0, value, PathMask(kNameLength), [&ask](std::string& v) {
    PathCase(v);
    if (!ask.mustExist || PathExists(TrimRight(v))) return true;
    MessageShow("File does not exist");
    return false;
  });
  FieldHelpSet(1, ask.topic);
  FormDraw();
  FieldEditCurrentTyped({});
  // The key that ended editing decides the result; the form, the area and the key help are all
  // restored before it is returned.
  const bool entered = KeyCurrentCode() != key::kEsc;
  FormPop();
  AreaRestore();
  KeyHelpRestore();
  bars.fieldEdit = savedBar;
  if (!entered) return std::nullopt;
  return TrimRight(value);
}

FormWindow::FormWindow(int column, int row, int width, int height, int labelColumn, int fieldColumn)
    : labelColumn_(labelColumn), fieldColumn_(fieldColumn) {
  AreaSave(column, row, width, height);
  BoxOpen(role::kWindow, frame::kSingle, column, row, width, height);
  FormClear();
}

FormWindow::~FormWindow() { AreaRestore(); }

void FormWindow::Label(int row, std::string_view text) const { WriteAtColour(labelColumn_, row, role::kWindow, text); }

int TallScreenRow(int normal, int tall) { return ScreenRows() > 25 ? tall : normal; }

}  // namespace korv::confedit
