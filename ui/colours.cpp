/*
 * Keeps one changeable table with a monochrome and a colour attribute for each role, plus the
 * selected role and its attribute. ColourSelect stores the attribute when the role is selected. A
 * later ColourDefine, or a change of display kind, therefore shows in ColourAttribute only after
 * the next select.
 */
#include "ui/colours.h"

#include "ui/screen.h"

namespace korv {

namespace {

struct RoleAttributes {
  uint8_t mono;
  uint8_t colour;
};

// clang-format off
RoleAttributes g_table[role::kCount] = {
  {0x07, 0x12}, {0x70, 0x31}, {0x0F, 0x1E}, {0x07, 0x1F}, {0x07, 0x1E}, {0x00, 0x08},
  {0x07, 0x1F}, {0x0F, 0x1A}, {0x70, 0x70}, {0x0F, 0x1E}, {0x0F, 0x74}, {0x07, 0x70},
  {0x87, 0xF4}, {0x70, 0x4E}, {0x70, 0x2F}, {0x07, 0x1F}, {0x07, 0x17}, {0x70, 0x70},
  {0xF0, 0xF0}, {0x70, 0x4F}, {0x70, 0x10}, {0x70, 0x10}, {0x70, 0x10}, {0x70, 0x3F},
  {0x78, 0x3E}, {0x07, 0x31}, {0x07, 0x07}, {0x07, 0x07},
};
// clang-format on

uint8_t g_role = 0;
uint8_t g_attribute = 0x07;

}  // namespace

uint8_t ColourAttributeOf(uint8_t r) {
  if (r >= role::kCount) return 0x07;
  return ScreenIsColour() ? g_table[r].colour : g_table[r].mono;
}

void ColourSelect(uint8_t r) {
  if (r >= role::kCount) return;
  g_role = r;
  g_attribute = ColourAttributeOf(r);
}

// Only the entry for the current display kind changes; the other kind's entry stays as it was.
void ColourDefine(uint8_t r, uint8_t attribute) {
  if (r >= role::kCount) return;
  (ScreenIsColour() ? g_table[r].colour : g_table[r].mono) = attribute;
}

uint8_t ColourRole() { return g_role; }
uint8_t ColourAttribute() { return g_attribute; }

}  // namespace korv
