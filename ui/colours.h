// Colour roles: every drawing operation names a role; the role table gives its attribute
// (background * 16 + foreground, bit 7 blink) for monochrome and for colour displays.
#pragma once
#include <cstdint>

namespace korv {

namespace role {
inline constexpr uint8_t kDesktop = 0, kTitle = 1, kFrameActive = 2, kFrameInactive = 3;
inline constexpr uint8_t kWindow = 4, kShadow = 5, kItem = 6, kTagged = 7, kMenuBar = 8;
inline constexpr uint8_t kMenuChosen = 9, kHelpBarKey = 10, kHelpBarText = 11;
inline constexpr uint8_t kHelpBarAlarm = 12, kMessage = 13, kWaitBox = 14, kField = 15;
inline constexpr uint8_t kFieldDisabled = 16, kFieldCurrent = 17, kCursorTagged = 18;
inline constexpr uint8_t kItemLocked = 19, kHelpWindow = 23, kHelpAt = 24, kHelpHash = 25;
inline constexpr uint8_t kScreenExit = 27;
inline constexpr int kCount = 28;
}  // namespace role

// Makes the role current; roles outside the table are ignored.
void ColourSelect(uint8_t role);
// Replaces the role's attribute for the current display kind.
void ColourDefine(uint8_t role, uint8_t attribute);

uint8_t ColourRole();
uint8_t ColourAttribute();
// The role's attribute for the current display kind.
uint8_t ColourAttributeOf(uint8_t role);

}  // namespace korv
