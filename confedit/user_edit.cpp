/*
 * Lists the configured users under keys from an AreaKeyMap and edits them with Enter, creates them
 * with Ins and deletes them with Del until Esc. Fill builds the list once from the user base.
 * After that, each action patches the list in place: Show replaces one line, and Delete removes
 * the deleted users' keys.
 */
#include "confedit/user_edit.h"

#include <string>
#include <utility>
#include <vector>

#include "confedit/area_edit_keys.h"
#include "confedit/user_edit_form.h"
#include "confedit/user_edit_subscr.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist_choice.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

class UserList {
 public:
  void Fill();
  void Run();

 private:
  void Edit(uint16_t key);
  void Create();
  void Delete(uint16_t current);
  void Show(uint16_t key);

  AreaKeyMap keys_;  // user numbers from 65000 on are listed under spare keys
};

void UserList::Fill() {
  ListCreate(3, 3, 60, ScreenRows() - 4, kListTopLeft, "Configured users", 1200);
  std::vector<std::pair<std::string, uint16_t>> items;
  UserRecord rec;
  for (uint32_t n = 1; n <= UserCount(); ++n) {
    // Unreadable and deleted records are skipped, and a user the key map cannot take (Assign gives
    // 0) is left out of the list without a message.
    if (!UserRead(n, rec) || rec.Byte(user::Deleted)) continue;
    if (const uint16_t key = keys_.Assign(uint16_t(n))) items.emplace_back(UserListLine(rec), key);
  }
  ListAddAll(items);
  ListSort();
}

// The user's line, new or replaced, made current.
void UserList::Show(uint16_t key) {
  UserRecord rec;
  UserRead(keys_.Nr(key), rec);
  // Deleting first lets one call serve both a new user and an edited one whose line text changed,
  // and the sorted add puts the line in its place.
  ListDelete(key);
  ListAdd(UserListLine(rec), key, kListSorted);
  ListGoto(key);
}

void UserList::Edit(uint16_t key) {
  if (UserEdit(keys_.Nr(key))) Show(key);
}

void UserList::Create() {
  const uint16_t nr = UserCreate();
  if (nr == 0) return;
  const uint16_t key = keys_.Assign(nr);
  if (key == 0) return MessageShow("The user was saved but cannot be listed: the list has no more keys");
  Show(key);
}

void UserList::Delete(uint16_t current) {
  const bool tagged = ListTaggedCount() > 0;
  // Without tags, a current key at or above kListInfoKeys is not a user, such as the info row of
  // an empty list, so there is nothing to delete.
  if (!tagged && current >= kListInfoKeys) return;
  if (AskYesNo(tagged ? "Delete all tagged users?" : "Delete this user?", 1202) != kMenuFirst) return;
  const std::vector<uint16_t> keys = ListChosenKeys(current);
  WaitBoxOpen(tagged ? "Deleting users, please wait..." : "Unsubscribing areas; Deleting user");
  // Keys are turned into user numbers before ListDeleteKeys drops them from the list.
  for (uint16_t key : keys) UserDelete(keys_.Nr(key));
  AreaRestore();
  ListDeleteKeys(keys);
}

void UserList::Run() {
  for (;;) {
    const uint16_t current = ListRunWithInfoRow("<no users configured>", false, {key::kDel, key::kIns});
    switch (KeyCurrentCode()) {
      case key::kEnter:
        // Enter edits only a single user's line; with tags, or on the info row, it does nothing.
        if (ListTaggedCount() == 0 && current < kListInfoKeys) Edit(current);
        break;
      case key::kIns: Create(); break;
      case key::kDel: Delete(current); break;
      // The list is closed only on Esc; it stays open across every other action.
      case key::kEsc: ListClose(); return;
      default: break;
    }
  }
}

}  // namespace

void UserEditorRun() {
  UserList list;
  list.Fill();
  list.Run();
}

}  // namespace korv::confedit
