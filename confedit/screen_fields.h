// What every configuration screen shares: edit buffers bound to the record (texts padded to
// their length while the form runs), the checks the screens use, and the window around a form.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "tdb/config.h"
#include "ui/form.h"

namespace korv::confedit {

// Buffers for one screen. Store writes back only what the user changed, so every byte of a
// field left alone stays as it was read.
class ScreenFields {
 public:
  explicit ScreenFields(ConfigRecord& rec) : rec_(rec) {}
  ScreenFields(const ScreenFields&) = delete;
  ScreenFields& operator=(const ScreenFields&) = delete;

  ConfigRecord& Record() { return rec_; }
  // The text padded to the field's room.
  std::string& Text(TextField f);
  uint8_t& Byte(uint32_t offset);
  void Store();

 private:
  struct TextBuffer {
    TextField field;
    std::string value;
  };
  struct ByteBuffer {
    uint32_t offset;
    uint8_t value;
  };
  ConfigRecord& rec_;
  std::deque<TextBuffer> texts_;
  std::deque<ByteBuffer> bytes_;
};

std::string Padded(std::string_view s, size_t length);
// One mask character for every position.
std::string Mask(char c, size_t length);
// A path field's mask: the text kept as typed (a host path keeps its case; PathCase below
// upper-cases a DOS path when the field is left).
std::string PathMask(size_t length);

// A whole number in min..max from the field's text (blanks around it allowed).
bool ReadNumber(const std::string& value, int64_t min, int64_t max, int64_t& out);
// Writes the number back into the buffer, left-aligned and padded (cut to the buffer).
void ShowNumber(std::string& value, int64_t n);

// The values the screens store, shared with the setup text (which refuses what the screens would
// bring into range): numbers low..high, and the length limits that are 0 (none) or at least a
// minimum.
struct NumberRule {
  int64_t low, high;
};
inline constexpr NumberRule kDupeChecksRule{0, 16381};
inline constexpr NumberRule kOpenHandlesRule{1, 200};
inline constexpr NumberRule kSwapSizeRule{1, 99};
inline constexpr NumberRule kDiskFreeRule{0, 99};
inline constexpr NumberRule kLineWrapRule{50, 99};
inline constexpr int32_t kMinMessageLength = 5000, kMinArcLength = 12000, kMinDatLength = 10000;
// The letters A-Z that occur, each once, in alphabetical order (drives to check).
std::string DriveLetters(const std::string& typed);
// The name separator stored for a typed character: the gateway cannot use a blank.
inline uint8_t NameSeparatorOf(char typed) { return typed == ' ' ? uint8_t('_') : uint8_t(typed); }

// A path as stored: a DOS path (a drive, or "\" without "/") upper-cased, a host path as typed.
bool PathCase(std::string& value);
// The directory check: normalised, ended with a separator, padded again. A result longer
// than the field keeps the text as typed rather than cutting the path.
bool DirectoryCheck(std::string& value);
// The directory check, then the trailing separator removed unless the type is *.MSG (1).
FieldCheck BasePathCheck(const uint8_t& type);

// The one-field dialog for a file name: a box at the bottom of the screen with its title, the
// field starting with defaultName (typing first replaces it), the dialog's own key bar. An
// existing file is required when mustExist. The name typed, trailing blanks removed; nullopt
// on Esc.
struct FileNameAsk {
  std::string title;
  std::string defaultName;
  bool mustExist = false;
  bool doubleFrame = false;
  uint16_t topic = 0;
};
std::optional<std::string> AskFileName(const FileNameAsk& ask);

// A framed window for a form; the label and field columns given once for its rows.
class FormWindow {
 public:
  FormWindow(int column, int row, int width, int height, int labelColumn, int fieldColumn);
  ~FormWindow();
  void Label(int row, std::string_view text) const;
  int FieldColumn() const { return fieldColumn_; }
  int LabelColumn() const { return labelColumn_; }

 private:
  int labelColumn_, fieldColumn_;
};

// Rows 26 and more: the screens that start at row 2 on 25 rows start lower on taller screens.
int TallScreenRow(int normal, int tall);

}  // namespace korv::confedit
