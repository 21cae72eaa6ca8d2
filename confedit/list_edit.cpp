/*
 * Runs the mailing list editor, a pick list of the list definitions keyed through an AreaKeyMap.
 * Enter edits the current definition, Ins creates one and Del removes it, and each change redraws
 * only the affected line. Closing the editor rebuilds the list index so it reflects the
 * definitions created and deleted.
 */
#include "confedit/list_edit.h"

#include <string>
#include <utility>
#include <vector>

#include "confedit/area_edit_keys.h"
#include "confedit/list_edit_chain.h"
#include "confedit/list_edit_form.h"
#include "confedit/screen_fields.h"
#include "tdb/database.h"
#include "tdb/listindex.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist_choice.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

int AskMenu(std::string_view title, std::initializer_list<const char*> entries) {
  MenuCreate(6, 15, title);
  for (const char* e : entries) MenuAdd(e);
  MenuOpen();
  const int choice = MenuRun();
  MenuClose();
  return choice;
}

std::string Line(const ListRecord& rec) {
  return Padded(rec.Text(list::ListName), 30) + Padded(rec.Text(list::Description), 40);
}

AfterForm SaveQuestion() {
  // The first entry saves and the third aborts; any other result, including the second entry,
  // returns to the form.
  switch (AskMenu("Save changes?", {"Yes", "No, continue editing", "No, abort"})) {
    case kMenuFirst: return AfterForm::Save;
    case kMenuFirst + 2: return AfterForm::Abort;
    default: return AfterForm::Again;
  }
}

class MailingLists {
 public:
  void Fill();
  void Run();

 private:
  void Show(uint16_t key);
  void Edit(uint16_t key);
  void Create();
  void Remove(uint16_t key);

  AreaKeyMap keys_;  // record numbers from 65000 on are listed under spare keys
};

void MailingLists::Fill() {
  ListCreate(3, 3, 75, ScreenRows() - 4, kListTopLeft, "Mailing List definitions", 4000);
  std::vector<std::pair<std::string, uint16_t>> items;
  ListRecord rec;
  for (uint16_t nr : ListIndexRecords()) {
    // An unreadable record is reported and left out, and a record that gets key 0 from Assign is
    // left out too.
    if (!ListRead(nr, rec)) MessageShow("Error reading ListServer record!");
    else if (const uint16_t key = keys_.Assign(nr)) items.emplace_back(Line(rec), key);
  }
  ListAddAll(items);
  ListSort();
}

// The list's line, new or replaced, made current.
void MailingLists::Show(uint16_t key) {
  ListRecord rec;
  ListRead(keys_.Nr(key), rec);
  ListDelete(key);
  ListAdd(Line(rec), key, kListSorted);
  ListGoto(key);
}

void MailingLists::Edit(uint16_t key) {
  // Leaving the form always means save here, provided the list has a name.
  ListFormRun(keys_.Nr(key), [] { return AfterForm::Save; });
  Show(key);
}

void MailingLists::Create() {
  if (ListCount() >= int(kMaxIndexedLists)) return MessageShow("Maximum number of mailing lists has been reached!");
  const uint16_t nr = ListAppend(NewListHeader());
  if (nr == kNilRecord) return MessageShow("The list server base is full; no list was created");
  // The header is appended before the form runs and is deleted again when the form is given up, so
  // no empty definition remains.
  if (!ListFormRun(nr, SaveQuestion)) return MailingListDelete(nr);
  if (const uint16_t key = keys_.Assign(nr)) Show(key);
}

void MailingLists::Remove(uint16_t key) {
  if (AskMenu("Remove this list definition?", {"Yes", "No"}) != kMenuFirst) return;
  MailingListDelete(keys_.Nr(key));
  ListDelete(key);
}

void MailingLists::Run() {
  for (;;) {
    const uint16_t current = ListRunWithInfoRow("<no mailing list definitions>", true, {key::kDel, key::kIns}, kListNone);
    // Keys below kListInfoKeys belong to definitions; any other key, such as the info row's, is
    // neither edited nor removed.
    const bool onList = current < kListInfoKeys;
    switch (KeyCurrentCode()) {
      case key::kEnter:
        if (onList) Edit(current);
        break;
      case key::kIns: Create(); break;
      case key::kDel:
        if (onList) Remove(current);
        break;
      case key::kEsc: return;
      default: break;
    }
  }
}

}  // namespace

void MailingListEditorRun() {
  MailingLists lists;
  lists.Fill();
  lists.Run();
  ListClose();
  ListIndexBuild();
}

}  // namespace korv::confedit
