/*
 * Edits and removes a user's area subscriptions. The Subscriptions dialog lists the areas reached
 * through the user's subscription chain. It offers a second list of allowed areas the user is not
 * subscribed to. It subscribes and unsubscribes through Connect and Disconnect, keeping listed_ in
 * step with the list. Long reads and updates run under a WaitBar and can be stopped with Esc
 * between items. UserDelete takes the user out of each subscribed area, empties the chain and
 * marks the record deleted.
 */
#include "confedit/user_edit_subscr.h"

#include <string>
#include <utility>
#include <vector>

#include "confedit/area_io.h"
#include "core/text.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist_choice.h"
#include "ui/screen.h"
#include "ui/waitbar.h"

namespace korv::confedit {

namespace {

using Items = std::vector<std::pair<std::string, uint16_t>>;

// Esc stops a run between two items; after the last one a waiting Esc is the next key's.
bool StopAsked(size_t done, size_t total) { return done < total && KeyEscPending(); }

std::string AreaName(const AreaRecord& a) {
  const std::string fido = korv::TrimRight(a.Text(area::FidoName));
  // The Fido name is preferred; when it is empty, the Usenet name is used.
  return fido.empty() ? korv::TrimRight(a.Text(area::UsenetName)) : fido;
}

// Reads the names of the areas under a wait box; false when Esc stopped it.
bool ReadNames(const std::string& text, int column, const std::vector<uint16_t>& areas, Items& items) {
  WaitBar bar(text, column, uint32_t(areas.size()));
  AreaRecord rec;
  bool complete = true;
  for (size_t i = 0; i < areas.size() && complete; ++i) {
    // An unreadable area is left out of the items but is still counted on the bar.
    if (AreaRead(areas[i], rec)) items.emplace_back(AreaName(rec), areas[i]);
    bar.Show(uint32_t(i + 1));
    complete = !StopAsked(i + 1, areas.size());
  }
  AreaRestore();
  return complete;
}

class Subscriptions {
 public:
  // listed_ has AreaCount() + 1 slots, so area numbers from 1 index it directly.
  Subscriptions(uint16_t nr, GroupSet groups) : nr_(nr), groups_(groups), listed_(AreaCount() + 1, false) {}
  // False when Esc stopped the reading.
  bool Fill();
  void Run();

 private:
  void AddOthers();
  bool FillOthers();
  void Connect(const std::vector<uint16_t>& areas);
  void Unsubscribe(uint16_t current);

  uint16_t nr_;
  GroupSet groups_;
  std::vector<bool> listed_;  // by area number: in the list of subscribed areas
};

bool Subscriptions::Fill() {
  UserRecord user;
  UserRead(nr_, user);
  std::vector<uint16_t> areas;
  ChainIterator it(user);
  for (uint16_t a; it.Next(a);)
    if (!listed_[a]) listed_[a] = true, areas.push_back(a);
  Items items;
  if (!ReadNames("Reading areas user is subscribed to ", 50, areas, items)) return false;
  ListAddAll(items);
  ListSort();
  return true;
}

bool Subscriptions::FillOthers() {
  std::vector<uint16_t> areas;
  AreaRecord rec;
  WaitBar bar("Reading areas user is not subscribed to ", 52, AreaCount());
  bool complete = true;
  for (uint32_t a = 1; a <= AreaCount() && complete; ++a) {
    // Lists only areas that are not already listed, can be read, are not deleted, do not have
    // AreaType 1, and share at least one group bit with the user.
    if (!listed_[a] && AreaRead(a, rec) && rec.Byte(area::Deleted) == 0 && rec.Byte(area::AreaType) != 1 &&
        (rec.Dword(area::Groups) & groups_))
      areas.push_back(uint16_t(a));
    bar.Show(a);
    complete = !StopAsked(a, AreaCount());
  }
  AreaRestore();
  Items items;
  // Stopping in either pass adds nothing and returns false, and AddOthers then closes the list
  // without running it.
  if (!complete || !ReadNames("Reading areas user is not subscribed to ", 52, areas, items)) return false;
  ListAddAll(items);
  ListSort();
  return true;
}

void Subscriptions::Connect(const std::vector<uint16_t>& areas) {
  WaitBar bar("Connecting areas ", 41, uint32_t(areas.size()));
  // The first area is always handled; Esc is checked only between areas, and stopping leaves the
  // areas already connected in place.
  for (size_t i = 0; i < areas.size() && !(i > 0 && StopAsked(i, areas.size())); ++i) {
    // Only a Done result marks the area listed and adds its line; any other result leaves it
    // unlisted.
    if (confedit::Connect(areas[i], nr_) == ChainResult::Done) {
      listed_[areas[i]] = true;
      ListAddBelow(ListText(areas[i]), areas[i], kListSorted);
    }
    bar.Show(uint32_t(i + 1));
  }
  AreaRestore();
}

void Subscriptions::AddOthers() {
  ListCreate(77, 3, 39, ScreenRows() - 4, kListTopRight, "Allowed areas not subscribed to", 1223);
  if (FillOthers()) {
    const uint16_t current = ListRunWithInfoRow("<already subscribed to all areas>", false, {});
    // Enter connects the chosen areas (the tagged ones or the current one); any other key closes
    // the list without connecting.
    if (KeyCurrentCode() == key::kEnter) Connect(ListChosenKeys(current));
  }
  ListClose();
}

void Subscriptions::Unsubscribe(uint16_t current) {
  const std::vector<uint16_t> areas = ListChosenKeys(current);
  // No chosen key, such as the info row of an empty list, means nothing to ask about.
  if (areas.empty()) return;
  const bool tagged = ListTaggedCount() > 0;
  if (AskYesNo(tagged ? "Unsubscribe these areas?" : "Unsubscribe this area?", 1224) != kMenuFirst) return;
  WaitBar bar("Unsubscribing areas ", 42, uint32_t(areas.size()));
  std::vector<uint16_t> gone;
  for (size_t i = 0; i < areas.size() && !(i > 0 && StopAsked(i, areas.size())); ++i) {
    // Every result except Failed counts as unsubscribed, so the area's line is removed and it can
    // be offered again.
    if (Disconnect(areas[i], nr_) != ChainResult::Failed) listed_[areas[i]] = false, gone.push_back(areas[i]);
    bar.Show(uint32_t(i + 1));
  }
  AreaRestore();
  ListDeleteKeys(gone);
}

void Subscriptions::Run() {
  for (;;) {
    const uint16_t current = ListRunWithInfoRow("<not subscribed to any area>", false, {key::kIns, key::kDel});
    switch (KeyCurrentCode()) {
      case key::kIns: AddOthers(); break;
      case key::kDel: Unsubscribe(current); break;
      case key::kEsc: return;
      default: break;
    }
  }
}

// Empties every slot of the chain; the records stay linked to the head.
void EmptyChain(uint16_t head) {
  ChainWalk walk(head);
  SubscriptionRecord rec;
  for (uint16_t nr; walk.Step(nr, rec);) {
    bool changed = false;
    for (int i = 1; i <= subscr::kEntries; ++i)
      if (rec.Entry(i) != kNilRecord) rec.SetEntry(i, kNilRecord), changed = true;
    if (changed) SubscrWrite(nr, rec);
  }
}

}  // namespace

void SubscriptionDialog(uint16_t nr, GroupSet groups) {
  ListCreate(3, 3, 39, ScreenRows() - 4, kListTopLeft, "Areas subscribed to", 1222);
  Subscriptions dialog(nr, groups);
  // If Esc stopped the reading, the list is closed without running it.
  if (dialog.Fill()) dialog.Run();
  ListClose();
}

void UserDelete(uint16_t nr) {
  UserRecord user;
  if (!UserRead(nr, user)) return;
  std::vector<bool> seen(AreaCount() + 1, false);
  ChainIterator it(user);
  AreaRecord area;
  for (uint16_t a; it.Next(a);) {
    // seen makes sure ChainRemove runs only once for each area, even if the chain names it more
    // than once.
    if (seen[a]) continue;
    seen[a] = true;
    if (AreaRead(a, area)) ChainRemove(area, nr);
  }
  // Emptied only after every area has been updated, then the Deleted byte is set; the record keeps
  // its number and stays in the user base.
  EmptyChain(user.Word(user::FirstSubscription));
  user.SetByte(user::Deleted, 1);
  UserWrite(nr, user);
}

}  // namespace korv::confedit
