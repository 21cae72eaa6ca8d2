/*
 * Runs the area editor. A group list lets Enter choose the tagged groups, or the current one, and
 * each choice opens an AreaList of the undeleted areas in those groups, reached through AreaKeyMap
 * keys. In that list Enter edits an area or moves the tagged ones, Ins creates, Del deletes, F2
 * applies global changes, and Esc returns to the groups. The group list stays open beneath and is
 * closed, with the standard tagging help bar restored, once Esc leaves it.
 */
#include "confedit/area_edit.h"

#include <optional>
#include <string>
#include <vector>

#include "confedit/area_delete.h"
#include "confedit/area_edit_form.h"
#include "confedit/area_edit_keys.h"
#include "confedit/area_global.h"
#include "confedit/groupset_edit.h"
#include "core/text.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/waitbar.h"

namespace korv::confedit {

namespace {

// More tagged areas than this go through RapidDelete first.
constexpr int kRapidDeleteAbove = 15;

std::string Letters(GroupSet groups) {
  std::string text;
  for (char c : GroupLettersText(groups))
    if (c != ' ') text += c;
  return text;
}

class AreaList {
 public:
  explicit AreaList(GroupSet groups) : groups_(groups) {}
  // False when Esc stopped the reading.
  bool Fill();
  void Run();

 private:
  // An area is listed when it is not deleted and shares at least one bit with the chosen groups.
  bool Listed(const AreaRecord& rec) const { return rec.Byte(area::Deleted) == 0 && (rec.Dword(area::Groups) & groups_); }
  void Edit(uint16_t key);
  void Create();
  void MoveTagged();
  void Delete(uint16_t current);
  void DeleteTagged(bool withFiles);

  GroupSet groups_;
  AreaKeyMap keys_;
  // Areas that got no key because the key map was full.
  uint32_t unlisted_ = 0;
};

// Reads every area and collects the listed ones with their keys. Esc is checked after each record.
// Items are added in one call only when the reading completed; an abort closes the list and
// returns false.
bool AreaList::Fill() {
  const uint32_t count = AreaCount();
  WaitBar bar("Reading area names ", 42, count);
  ListCreate(3, 3, ScreenColumns() - 10, ScreenRows() - 4, kListTopLeft, "Configured Areas for group(s) " + Letters(groups_), 1101);
  ListLowMemorySet(10000);
  AreaRecord rec;
  std::vector<std::pair<std::string, uint16_t>> items;
  bool complete = true;
  for (uint32_t n = 1; n <= count && complete; ++n) {
    if (AreaRead(n, rec) && Listed(rec)) {
      const uint16_t key = keys_.Assign(uint16_t(n));
      // Key 0 means the key map has no more keys.
      if (key == 0) ++unlisted_;
      else items.emplace_back(TrimRight(rec.Text(area::FidoName)), key);
    }
    bar.Show(n);
    complete = !KeyEscPending();
  }
  if (complete) ListAddAll(items);
  ListLowMemorySet(4096);
  if (!complete) {
    ListClose();
    AreaRestore();
    return false;
  }
  AreaRestore();
  ListSort();
  if (unlisted_) MessageShow(std::to_string(unlisted_) + " areas cannot be listed: the list has no more keys");
  return true;
}

void AreaList::Edit(uint16_t key) {
  const uint16_t nr = keys_.Nr(key);
  if (!AreaEdit(nr)) return;
  AreaRecord rec;
  AreaRead(nr, rec);
  // Removed and added again under the same key, so a renamed area moves to its sorted place.
  ListDelete(key);
  ListAdd(TrimRight(rec.Text(area::FidoName)), key, kListSorted);
  ListGoto(key);
}

void AreaList::Create() {
  const uint16_t nr = AreaCreate(groups_);
  if (nr == 0) return;
  AreaRecord rec;
  AreaRead(nr, rec);
  const uint16_t key = keys_.Assign(nr);
  if (key == 0) return MessageShow("The area was saved but cannot be listed: the list has no more keys");
  ListAdd(TrimRight(rec.Text(area::FidoName)), key, kListSorted);
  ListGoto(key);
}

void AreaList::MoveTagged() {
  ListCreate(40, 3, 37, ScreenRows() - 4, kListTopLeft, "Select a new group", 1130);
  for (int g = 1; g <= kGroupCount; ++g) ListAdd(GroupLine(g), uint16_t(g), kListLast);
  const uint16_t group = ListRun(true, {});
  const bool chosen = KeyCurrentCode() == key::kEnter && group >= 1 && group <= kGroupCount;
  ListClose();
  if (!chosen) return;
  // Group g is bit g-1; for example group 3 gives 4. The areas are set to that one group,
  // replacing their others.
  const GroupSet to = GroupSet{1} << (group - 1);
  const std::vector<uint16_t> tagged = ListTaggedKeys();
  WaitBar bar("Moving areas to new group ", 45, uint32_t(tagged.size()));
  AreaRecord rec;
  for (size_t i = 0; i < tagged.size(); ++i) {
    const uint16_t nr = keys_.Nr(tagged[i]);
    if (AreaRead(nr, rec)) rec.SetDword(area::Groups, to), AreaWrite(nr, rec);
    bar.Show(uint32_t(i + 1));
  }
  AreaRestore();
  // Areas moved into a group already listed stay and are untagged; otherwise they leave the list.
  if (to & groups_) ListUntagAll();
  else ListDeleteKeys(tagged);
}

void AreaList::DeleteTagged(bool withFiles) {
  // RapidDelete removes the areas it handled from the list, so the tagged keys read next are those
  // it refused or left. Esc stops between areas, and only the areas actually deleted leave the
  // list.
  if (ListTaggedCount() > kRapidDeleteAbove) RapidDelete(withFiles, keys_);
  const std::vector<uint16_t> tagged = ListTaggedKeys();
  if (tagged.empty()) return;
  std::optional<BaseFileGuard> guard;
  if (withFiles) guard.emplace();
  DeleteProblems problems;
  std::vector<uint16_t> deleted;
  WaitBar bar("Deleting areas ", 40, uint32_t(tagged.size()));
  KeyHelpSave();
  KeyHelpShow(" ^Esc Abort");
  for (uint16_t key : tagged) {
    if (KeyEscPending()) break;
    problems.Add(AreaDelete(keys_.Nr(key), guard ? &*guard : nullptr));
    deleted.push_back(key);
    bar.Show(uint32_t(deleted.size()));
  }
  KeyHelpRestore();
  AreaRestore();
  ListDeleteKeys(deleted);
  problems.Show();
}

void AreaList::Delete(uint16_t current) {
  const bool tagged = ListTaggedCount() > 0;
  // With nothing tagged, a placeholder key (kListInfoKeys or above) has no area to delete.
  if (!tagged && current >= kListInfoKeys) return;
  // What is acted on stands beside the question: the area's name, or how many are tagged.
  std::string question = "Delete these areas? (" + std::to_string(ListTaggedCount()) + " tagged)";
  if (!tagged) {
    AreaRecord rec;
    AreaRead(keys_.Nr(current), rec);
    question = "Delete this area? " + TrimRight(rec.Text(area::FidoName)).substr(0, 50);
  }
  if (AskYesNo(question, 911) != kMenuFirst) return;
  const bool withFiles = AskDeleteFiles();
  if (tagged) return DeleteTagged(withFiles);
  std::optional<BaseFileGuard> guard;
  if (withFiles) guard.emplace();
  const std::string problem = AreaDelete(keys_.Nr(current), guard ? &*guard : nullptr);
  ListDelete(current);
  if (!problem.empty()) MessageShow(problem);
}

void AreaList::Run() {
  for (;;) {
    const bool empty = ListCount() == 0;
    // A placeholder under kListInfoKeys keeps the empty list runnable and is removed again before
    // acting.
    if (empty) ListAdd("<no areas configured>", kListInfoKeys, kListLast);
    const uint16_t current = ListRun(false, {key::kDel, key::kIns, key::kF2});
    if (empty) ListDelete(kListInfoKeys);
    switch (KeyCurrentCode()) {
      case key::kEnter:
        if (ListTaggedCount() > 0) MoveTagged();
        else if (current < kListInfoKeys) Edit(current);
        break;
      case key::kIns: Create(); break;
      case key::kDel: Delete(current); break;
      case key::kF2: AreaGlobalChanges(keys_.Nrs(ListTaggedKeys())); break;
      case key::kEsc: ListClose(); return;
      default: break;
    }
  }
}

// The groups to list: the tagged ones, or the current one; 0 on Esc.
GroupSet ChooseGroups() {
  // Tagged groups take precedence over the current one, and Esc returns 0.
  const uint16_t current = ListRun(false, {});
  if (KeyCurrentCode() != key::kEnter) return 0;
  GroupSet groups = 0;
  for (uint16_t g : ListTaggedKeys()) groups |= GroupSet{1} << (g - 1);
  if (groups == 0 && current >= 1 && current <= kGroupCount) groups = GroupSet{1} << (current - 1);
  return groups;
}

}  // namespace

void AreaEditorRun() {
  // The tagging help bar is replaced while the editor runs and restored at the end.
  const std::string savedBar = KeyHelpStandard().listTagging;
  KeyHelpStandard().listTagging = " ^F1 Help ^Esc Abort ^F2 Global ^Ins Create ^Del Remove ^Enter Edit/Move ^Tag ^keys";
  ListCreate(3, 3, ScreenColumns() - 10, ScreenRows() - 4, kListTopLeft, "Select group(s)", 1100);
  for (int g = 1; g <= kGroupCount; ++g) ListAdd(GroupLine(g), uint16_t(g), kListLast);
  // Loops until ChooseGroups returns 0. An aborted Fill goes straight back to the group list.
  for (GroupSet groups; (groups = ChooseGroups()) != 0;) {
    AreaList list(groups);
    if (list.Fill()) list.Run();
  }
  ListClose();
  KeyHelpStandard().listTagging = savedBar;
}

}  // namespace korv::confedit
