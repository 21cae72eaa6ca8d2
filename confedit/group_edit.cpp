/*
 * Edits the group records. A list shows one line per group, and Enter on a line opens a small form
 * for that group's description, default origin AKA and read-only flag. The form works on local
 * copies of those fields. It writes the record back only when some byte changed, then rebuilds the
 * group's list line from the database. The last group, kGroupCount, has no origin AKA: it shows
 * "n/a" and its picker does nothing.
 */
#include "confedit/group_edit.h"

#include <algorithm>

#include "confedit/aka_pick.h"
#include "confedit/area_edit_form.h"
#include "confedit/screen_fields.h"
#include "core/text.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// The last group has no default origin AKA.
constexpr const char* kNoAka = "n/a";

// Group numbers run from 1 to kGroupCount; only the last one gets the fixed text instead of its
// stored AKA byte.
std::string OriginAkaText(int group, const GroupRecord& rec) {
  return group == kGroupCount ? kNoAka : AkaText(rec.Byte(group::DefaultOriginAka));
}

// Changes aka and text only when the picker returns a choice; on cancel both stay as they were.
// The text is padded to the field width of 48, and field 2 is redrawn so the new text shows at
// once.
void PickOriginAka(int group, uint8_t& aka, std::string& text) {
  if (group == kGroupCount) return;
  const auto chosen = AkaPick({39, 10, 35, 14, kListTopLeft, "Origin AKAs", 1403}, aka);
  if (!chosen) return;
  aka = *chosen;
  text = Padded(AkaText(aka), 48);
  FieldDraw(2);
}

void EditGroup(int group) {
  // AreaSave here and AreaRestore at the end put back the screen under the box.
  AreaSave(5, 6, 71, 6);
  BoxOpen(role::kFrameActive, frame::kDouble, 5, 6, 71, 6);
  FormClear();
  GroupRecord rec;
  GroupRead(uint32_t(group), rec);
  WriteAt(7, 7, "Group");
  // Group numbers map to letters from 'A': group 1 is A, group 3 is C.
  WriteAtColour(26, 7, role::kItem, std::string(1, char('A' + group - 1)));
  WriteAtColour(7, 8, role::kWindow, "Description ");
  WriteAt(7, 9, "Default Origin Aka");
  WriteAt(7, 10, "Read-only group");
  std::string description = Padded(rec.Text(group::Description), 30);
  std::string akaText = Padded(OriginAkaText(group, rec), 48);
  uint8_t aka = rec.Byte(group::DefaultOriginAka), readOnly = rec.Byte(group::ReadOnly);
  FieldDefineOne(1, 26, 8, 30, 0, 2, description, Mask('$', 30));
  FieldHelpSet(1, 1401);
  // The list field calls PickOriginAka, which updates the locals aka and akaText that the save
  // step below reads.
  FieldDefineList(2, 26, 9, 48, 1, 3, akaText, [&] { PickOriginAka(group, aka, akaText); });
  FieldHelpSet(2, 1402);
  FieldDefineToggles(3, 26, 10, 2, 0, readOnly, "no|yes", 0);
  FieldHelpSet(3, 1404);
  FormDraw();
  // F10 does not leave this form; Esc leaves it and saves.
  do FormRun();
  while (KeyCurrentCode() == key::kF10);
  // Comparing trimmed text keeps the padding added for the field from rewriting an unchanged
  // description. The whole record is then compared byte by byte, so an unchanged group is not
  // written at all.
  GroupRecord changed = rec;
  if (TrimRight(description) != TrimRight(rec.Text(group::Description))) changed.SetText(group::Description, description);
  changed.SetByte(group::DefaultOriginAka, aka);
  changed.SetByte(group::ReadOnly, readOnly);
  if (!std::ranges::equal(changed.Span(), rec.Span())) GroupWrite(uint32_t(group), changed);
  // The list line is rebuilt from the database, so it shows what is stored whether or not
  // GroupWrite ran.
  ListTextSet(uint16_t(group), GroupEditLine(group));
  AreaRestore();
}

}  // namespace

std::string GroupEditLine(int group) {
  GroupRecord rec;
  GroupRead(uint32_t(group), rec);
  return std::string(1, char('A' + group - 1)) + ": " + Padded(rec.Text(group::Description), 30) + " " +
         OriginAkaText(group, rec) + " " + (rec.Byte(group::ReadOnly) ? "[READ-ONLY]" : "") + " ";
}

void GroupEditorRun() {
  ListCreate(3, 3, ScreenColumns() - 10, ScreenRows() - 4, kListTopLeft, "Group descriptions list", 1400);
  // Each group's list key is its group number, which is what ListRun returns and EditGroup takes.
  for (int g = 1; g <= kGroupCount; ++g) ListAdd(GroupEditLine(g), uint16_t(g), kListLast);
  for (;;) {
    const uint16_t current = ListRun(true, {});
    if (KeyCurrentCode() == key::kEsc) break;
    // The range check keeps any key outside 1..kGroupCount from reaching EditGroup.
    if (KeyCurrentCode() == key::kEnter && current >= 1 && current <= kGroupCount) EditGroup(current);
  }
  ListClose();
}

}  // namespace korv::confedit
