/*
 * Edits a set of groups held as a bit mask, where group k is bit k-1. A main list shows the groups
 * in the set; Ins opens a second list of the other groups. Enter there adds the tagged groups, or
 * the current one, to the mask and the main list, and Del removes them the same way. Each change
 * goes straight into the caller's mask. The key help bar is swapped for the dialog's own text and
 * put back on leaving.
 */
#include "confedit/groupset_edit.h"

#include <vector>

#include "tdb/database.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/keyboard.h"
#include "ui/picklist.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

// Group 1 is bit 0: for set 0b101, groups 1 and 3 are in it and group 2 is not.
bool InSet(uint32_t set, int group) { return (set >> (group - 1)) & 1u; }

// The tagged keys of the current list, or the current item when none is tagged.
std::vector<uint16_t> Chosen(uint16_t current) {
  std::vector<uint16_t> keys;
  for (int n = 1; n <= ListTaggedCount(); ++n) keys.push_back(ListTagged(n));
  // The range check keeps a current key outside 1..kGroupCount out of the result.
  if (keys.empty() && current >= 1 && current <= kGroupCount) keys.push_back(current);
  return keys;
}

void AddOthers(uint32_t& set, uint16_t topicOthers) {
  ListCreate(78, 3, ScreenColumns() - 10, ScreenRows() - 4, kListTopRight, "Other groups", topicOthers);
  for (int g = 1; g <= kGroupCount; ++g)
    if (!InSet(set, g)) ListAdd(GroupLine(g), uint16_t(g), kListLast);
  // An empty list gets one info line so the picker has something to show.
  if (ListCount() == 0) ListAdd("<no other groups>", kListInfoKeys, kListLast);
  uint16_t current = ListRun(false, {});
  if (KeyCurrentCode() == key::kEnter) {
    for (uint16_t g : Chosen(current)) {
      // Group 3 sets bit 2, value 4; each chosen group's line is then added sorted with
      // ListAddBelow.
      set |= 1u << (g - 1);
      ListAddBelow(GroupLine(g), g, kListSorted);
    }
  }
  ListClose();
}

void DeleteChosen(uint32_t& set, uint16_t current) {
  for (uint16_t g : Chosen(current)) {
    set &= ~(1u << (g - 1));
    ListDelete(g);
  }
}

}  // namespace

std::string GroupLettersText(uint32_t set) {
  // Starts as all blanks and fills only member positions: set 0b101 gives "A C" followed by blanks
  // up to kGroupCount characters.
  std::string text(kGroupCount, ' ');
  for (int g = 1; g <= kGroupCount; ++g)
    if (InSet(set, g)) text[size_t(g - 1)] = char('A' + g - 1);
  return text;
}

std::string GroupLine(int group) {
  GroupRecord rec;
  GroupRead(uint32_t(group), rec);
  std::string description = rec.Text(group::Description);
  while (!description.empty() && description.back() == ' ') description.pop_back();
  return std::string(1, char('A' + group - 1)) + ": " + (rec.Byte(group::ReadOnly) ? "[READ-ONLY] " : "") +
         description;
}

std::string GroupSetEdit(uint32_t& set, std::string_view title, std::string_view emptyText, uint16_t topicChosen,
                         uint16_t topicOthers) {
  const std::string savedBar = KeyHelpStandard().listTagging;
  KeyHelpStandard().listTagging = " ^Esc~ Abort  ^Ins~ Add group  ^Del~ Delete group";
  ListCreate(3, 3, ScreenColumns() - 10, ScreenRows() - 4, kListTopLeft, title, topicChosen);
  for (int g = 1; g <= kGroupCount; ++g)
    if (InSet(set, g)) ListAdd(GroupLine(g), uint16_t(g), kListSorted);
  for (;;) {
    const bool empty = ListCount() == 0;
    // The placeholder exists only during the run and is removed right after, so it never counts as
    // a member; Del is not offered while it shows.
    if (empty) ListAdd(emptyText, kListInfoKeys, kListLast);
    uint16_t current = ListRun(false, empty ? KeySet{key::kIns} : KeySet{key::kIns, key::kDel});
    if (empty) ListDelete(kListInfoKeys);
    const uint8_t k = KeyCurrentCode();
    // Esc ends the loop without undoing earlier Ins or Del changes, which were already made to the
    // caller's set.
    if (k == key::kIns) AddOthers(set, topicOthers);
    else if (k == key::kDel) DeleteChosen(set, current);
    else if (k == key::kEsc) break;
  }
  ListClose();
  KeyHelpStandard().listTagging = savedBar;
  return GroupLettersText(set);
}

}  // namespace korv::confedit
