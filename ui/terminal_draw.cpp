/*
 * Turns one grid cell into curses output. The attribute byte (foreground in the low four bits,
 * background in bits 4 to 6, blink in bit 7) becomes curses attributes and a colour pair; the
 * character becomes a wide Unicode character or, without UTF-8, a line-drawing or ASCII glyph.
 * TerminalDrawInit must run first, and it empties the pair cache each time, so pairs are made
 * afresh for a newly opened terminal.
 */
#include "ui/terminal_draw.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace korv {

namespace {

// The PC's colour numbers (blue = 1, red = 4) in the terminal's order (red = 1, blue = 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kMaxPairs = 128;  // 16 foregrounds x 8 backgrounds

bool g_utf8 = true;
bool g_colour = false;
bool g_bright = false;  // 16 colours: the bright foregrounds are colours 8-15
// Indexed by foreground * 8 + background; 0 means no pair made yet and is also the terminal's
// default pair.
std::array<short, kMaxPairs> g_pairs{};
short g_nextPair = 1;
short g_pairLimit = 0;

// Pairs are made when first needed; when the terminal has too few, the default pair is used.
short PairFor(int foreground, int background) {
  // For example foreground 14 on background 1 uses slot 14 * 8 + 1 = 113.
  short& pair = g_pairs[static_cast<size_t>(foreground * 8 + background)];
  if (pair == 0 && g_nextPair <= g_pairLimit) {
    // For example foreground 14 on a 16-colour terminal: kCursesColour[6] is yellow, plus 8 for
    // its bright version.
    short fg = static_cast<short>(kCursesColour[foreground & 7] + (g_bright && foreground > 7 ? 8 : 0));
    init_pair(g_nextPair, fg, kCursesColour[background]);
    pair = g_nextPair++;
  }
  return pair;
}

attr_t MonoAttributes(uint8_t attribute) {
  attr_t a = A_NORMAL;
  // Any background bit gives reverse video and the intensity bit gives bold; an attribute with
  // neither foreground nor background bits (0x00 or 0x80) hides the character.
  if (attribute & 0x70) a |= A_REVERSE;
  if (attribute & 0x08) a |= A_BOLD;
  if ((attribute & 0x7F) == 0) a |= A_INVIS;
  return a;
}

attr_t Attributes(uint8_t attribute, short& pair) {
  pair = 0;
  attr_t blink = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  if (!g_colour) return MonoAttributes(attribute) | blink;
  int foreground = attribute & 0x0F;
  pair = PairFor(foreground, (attribute >> 4) & 7);
  // With only 8 colours a bright foreground is drawn as its dark colour in bold.
  return blink | (!g_bright && foreground > 7 ? A_BOLD : A_NORMAL);
}

// Without a UTF-8 locale: the line-drawing set for frames, ASCII for blocks and arrows.
chtype NarrowGlyph(uint8_t c) {
  const std::pair<uint8_t, chtype> kGlyphs[] = {
      {196, ACS_HLINE},    {205, ACS_HLINE},    {179, ACS_VLINE},    {186, ACS_VLINE},
      {218, ACS_ULCORNER}, {201, ACS_ULCORNER}, {191, ACS_URCORNER}, {187, ACS_URCORNER},
      {192, ACS_LLCORNER}, {200, ACS_LLCORNER}, {217, ACS_LRCORNER}, {188, ACS_LRCORNER},
      {194, ACS_TTEE},     {203, ACS_TTEE},     {193, ACS_BTEE},     {202, ACS_BTEE},
      {195, ACS_LTEE},     {204, ACS_LTEE},     {180, ACS_RTEE},     {185, ACS_RTEE},
      {197, ACS_PLUS},     {206, ACS_PLUS},     {176, '#'},          {177, '#'},
      {178, '#'},          {219, '#'},          {254, '#'},          {24, '^'},
      {30, '^'},           {25, 'v'},           {31, 'v'},           {16, '>'},
      {26, '>'},           {17, '<'},           {27, '<'},
  };
  for (auto [code, glyph] : kGlyphs)
    if (code == c) return glyph;
  // Codes not in the table: printable ASCII passes unchanged, control codes and 255 become a
  // space, any other code becomes '?'.
  if (c >= 32 && c < 127) return c;
  return c < 32 || c == 255 ? ' ' : '?';
}

}  // namespace

void TerminalDrawInit(bool utf8) {
  g_utf8 = utf8;
  g_colour = has_colors();
  g_pairs.fill(0);
  g_nextPair = 1;
  if (!g_colour) return;
  start_color();
  g_bright = COLORS >= 16;
  // Pair 0 is the terminal's default, so at most COLOR_PAIRS - 1 pairs can be made, and never more
  // than the 128 combinations.
  g_pairLimit = static_cast<short>(std::min(COLOR_PAIRS - 1, kMaxPairs));
}

bool TerminalHasColour() { return g_colour; }

void TerminalDrawCell(int x, int y, Cell cell) {
  short pair = 0;
  attr_t attributes = Attributes(cell.attribute, pair);
  if (!g_utf8) {
    // curses takes the row before the column.
    mvaddch(y, x, NarrowGlyph(cell.character) | attributes | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), L'\0'};
  cchar_t wide;
  setcchar(&wide, text, attributes, pair, nullptr);
  mvadd_wch(y, x, &wide);
}

}  // namespace korv
