/*
 * Shows help topics from the file named by HelpFileSet. HelpShow reads the whole file anew on each
 * call, checks its signature and runs View. View reads one topic at a time, opens a centred window
 * over a saved screen area and waits in Run for Esc or a link key. It closes that window before
 * reading the next topic, so windows never stack.
 */
#include "ui/help.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/installdir.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/frames.h"
#include "ui/helpfile.h"
#include "ui/helptext.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace {

constexpr size_t kMaxLinks = 10;

std::string g_name;

// Reads in 8 KB chunks until ReadFull gives 0; a negative result discards what was read and yields
// nullopt, and the descriptor is closed in both cases.
std::optional<std::string> ReadWhole(const std::string& name) {
  int fd = OpenForReading(name);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  long n;
  while ((n = ReadFull(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (n < 0) return std::nullopt;
  return bytes;
}

// The system directory's help file, else the one installed with the programs.
std::optional<std::string> ReadHelpFile() {
  if (std::optional<std::string> file = ReadWhole(g_name)) return file;
  const std::string dir = InstalledDataDir();
  if (dir.empty()) return std::nullopt;
  const auto cut = LastSeparator(g_name);
  // Only the part after the last separator is kept and appended to the directory string as is; a
  // name without a separator is used whole.
  return ReadWhole(dir + g_name.substr(cut == std::string::npos ? 0 : cut + 1));
}

struct Window {
  int column, row, width, height;
};

// Sized to the text, centred, and never larger than the screen.
Window Place(const std::vector<std::string>& lines) {
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, HelpVisibleLength(line));
  Window w;
  // The four extra columns hold the frame and a blank on each side: a 30-character line on an
  // 80-column screen gives width 34 at column 23.
  w.width = std::min(longest + 4, ScreenColumns());
  w.height = static_cast<int>(lines.size()) + 2;
  w.column = std::max(ScreenColumns() / 2 - w.width / 2, 1);
  w.row = std::max(ScreenRows() / 2 - w.height / 2, 1);
  return w;
}

void DrawLine(int column, int row, int room, std::string_view line) {
  WriteGoto(column, row);
  for (const HelpPiece& piece : HelpLinePieces(line)) {
    if (room <= 0) return;
    std::string_view text = std::string_view(piece.text).substr(0, static_cast<size_t>(room));
    WriteTextColour(piece.role, text);
    room -= static_cast<int>(text.size());
  }
}

void Open(const HelpTopic& topic) {
  std::vector<std::string> lines = topic.lines;
  if (static_cast<int>(lines.size()) > ScreenRows() - 2) lines.resize(static_cast<size_t>(std::max(ScreenRows() - 2, 0)));
  Window w = Place(lines);
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().help);
  // The key bar is saved before the window area, and Close restores them in the reverse order that
  // the saved-area stack needs.
  AreaSave(w.column, w.row, w.width, w.height);
  BoxOpen(role::kHelpWindow, frame::kDouble, w.column, w.row, w.width, w.height);
  for (size_t i = 0; i < lines.size(); ++i)
    DrawLine(w.column + 2, w.row + 1 + static_cast<int>(i), w.width - 4, lines[i]);
}

void Close() {
  AreaRestore();
  KeyHelpRestore();
}

// The F1 link to the index comes first, then the block's own links while there is room.
std::vector<HelpLink> Links(uint16_t topic, const HelpTopic& t) {
  std::vector<HelpLink> links;
  // At the index itself there is no F1 link, and the ten-link cap counts the F1 link, so later
  // block links are dropped.
  if (topic != helpfile::kIndexTopic) links.push_back({key::kF1, helpfile::kIndexTopic});
  for (const HelpLink& link : t.links)
    if (links.size() < kMaxLinks) links.push_back(link);
  return links;
}

bool Matches(const HelpLink& link, uint8_t code, uint8_t character) {
  // Code 0 marks a plain character, so key 0 never matches; byte 128 + 'A' matches a plain a or A.
  if (link.key < helpfile::kCharacterKey) return link.key != 0 && link.key == code;
  return code == 0 && UpperChar(static_cast<char>(character)) ==
                          UpperChar(static_cast<char>(link.key - helpfile::kCharacterKey));
}

// Waits for Esc or a cross-reference; returns the topic to show next, or 0 to leave.
uint16_t Run(uint16_t topic, uint16_t back, const std::vector<HelpLink>& links) {
  for (;;) {
    uint8_t code = KeyRead();
    // Esc on the index goes back to the last other topic shown, or leaves when the index came
    // first; Esc on any other topic leaves.
    if (code == key::kEsc) return topic == helpfile::kIndexTopic ? back : 0;
    for (const HelpLink& link : links)
      if (Matches(link, code, KeyCurrentChar())) return link.topic;
  }
}

void View(const std::string& file, uint16_t topic) {
  uint16_t back = 0;
  while (topic != 0) {
    HelpTopic t;
    HelpRead read = HelpTopicRead(file, topic, t);
    if (read == HelpRead::NotFound) return MessageShow("Help not found in helpfile " + g_name);
    if (read == HelpRead::BadStructure) return MessageShow("ERROR: Invalid helpfile structure in " + g_name);
    if (topic != helpfile::kIndexTopic) back = topic;
    Open(t);
    topic = Run(topic, back, Links(topic, t));
    Close();
  }
}

}  // namespace

void HelpFileSet(std::string_view name) { g_name = std::string(name); }
void HelpShow(uint16_t topic) {
  if (g_name.empty()) return MessageShow("Helpfile not assigned!");
  std::optional<std::string> file = ReadHelpFile();
  if (!file) return MessageShow("ERROR: Cannot find helpfile " + g_name);
  if (!HelpSignatureValid(*file)) return MessageShow("ERROR: Invalid helpfile structure in " + g_name);
  uint8_t savedRole = ColourRole();
  bool cursorWasVisible = CursorVisible();
  CursorHide();
  View(*file, topic);
  if (cursorWasVisible) CursorShow();
  ColourSelect(savedRole);
}

}  // namespace korv
