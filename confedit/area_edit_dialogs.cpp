/*
 * Runs the pick-list dialogs behind the area form's list fields: subscribed users, origin line,
 * origin AKA and SEEN-BY AKAs. The list dialogs fill a list from the area's subscription chain,
 * the user records or the configured AKA slots, then loop until Esc. Ins opens a second list of
 * what is not yet in; its chosen entries are applied at once and copied with ListAddBelow into the
 * list opened under it. Subscriptions go straight to the database through Connect and Disconnect.
 * The AKA dialogs only change the set passed in, which the caller stores later.
 */
#include "confedit/area_edit_dialogs.h"

#include <vector>

#include "confedit/area_edit_form.h"
#include "confedit/area_io.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/picklist_choice.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

// The question names the tagged items, or the current one when none is tagged.
bool Confirmed(std::string_view tagged, std::string_view current, uint16_t topic) {
  // Only the first menu entry counts as yes; Esc or the second entry is taken as no.
  return AskYesNo(ListTaggedCount() > 0 ? tagged : current, topic) == kMenuFirst;
}

void SubscribeOthers(uint16_t nr, GroupSet groups) {
  AreaRecord area;
  AreaRead(nr, area);
  // Indexed by user number, so slot 0 is unused and users 1 to UserCount() fit; it marks who is
  // already on the area's subscription chain.
  std::vector<bool> subscribed(UserCount() + 1, false);
  ChainIterator it(area);
  for (uint16_t u; it.Next(u);) subscribed[u] = true;
  ListCreate(76, 3, 37, ScreenRows() - 4, kListTopRight, "Not yet subscribed users", 1135);
  UserRecord user;
  // Offers only users that read back, are not deleted and share at least one group bit with the
  // area's groups as edited, e.g. a user allowed groups A and C matches an area in C alone.
  for (uint32_t u = 1; u <= UserCount(); ++u)
    if (!subscribed[u] && UserRead(u, user) && user.Byte(user::Deleted) == 0 && (user.Dword(user::AllowedGroups) & groups))
      ListAdd(UserLine(user), uint16_t(u), kListLast);
  uint16_t current = ListRunWithInfoRow("<all users already subscribed this area>", false, {});
  // Only Enter applies the choice; a user whose Connect fails is skipped, and each one connected
  // is added, sorted, to the subscriber list underneath so it shows without a rebuild.
  if (KeyCurrentCode() == key::kEnter) {
    for (uint16_t u : ListChosenKeys(current)) {
      if (Connect(nr, u) != ChainResult::Done) continue;
      ListAddBelow(ListText(u), u, kListSorted);
    }
  }
  ListClose();
}

// Lists the AKA slots not in set, skipping any slot whose address text is "0".
void AkasNotAdded(AkaSet& set) {
  ListCreate(ScreenColumns() - 2, 3, 39, ScreenRows() - 4, kListTopRight, "AKAs that are not added yet", 1132);
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (!AkaSetTest(set, k) && AkaText(k) != "0") ListAdd(AkaText(k), uint16_t(k), kListLast);
  uint16_t current = ListRunWithInfoRow("<all AKAs are added already>", false, {});
  if (KeyCurrentCode() == key::kEnter)
    for (uint16_t k : ListChosenKeys(current)) {
      AkaSetAdd(set, k);
      ListAddBelow(AkaText(k), k, kListSorted);
    }
  ListClose();
}

}  // namespace

// A damaged record may hold any origin AKA byte; only slots 1-100 exist.
std::string AkaText(int aka) { return aka >= 1 && aka <= kAkaSetAkas ? FtnAddrToStr(ConfigAka(aka)) : "0"; }

std::string UserLine(const UserRecord& user) {
  switch (user.Byte(user::Type)) {
    case kFidoUser:
      return FtnAddrToStr(GetAddress(user.Span(), user::fido::Address)) + " (" +
             TrimRight(user.Text(user::fido::SysopName)) + ") ";
    case kSmtpInterface: return TrimRight(user.Text(user::UucpName)) + " (SMTP interface) ";
    default: return TrimRight(user.Text(user::UucpName)) + " (" + TrimRight(user.Text(user::Organization)) + ") ";
  }
}

void SubscribersDialog(uint16_t nr, GroupSet groups) {
  ListCreate(3, 3, 37, ScreenRows() - 4, kListTopLeft, "Subscribed users to this area", 1134);
  AreaRecord area;
  AreaRead(nr, area);
  ChainIterator it(area);
  UserRecord user;
  for (uint16_t u; it.Next(u);)
    if (UserRead(u, user)) ListAdd(UserLine(user), u, kListLast);
  ListSort();
  for (;;) {
    // current is a list key; keys from kListInfoKeys on are information rows such as the
    // empty-list text, so Del on them does nothing.
    uint16_t current = ListRunWithInfoRow("<no subscribed users>", false, {key::kIns, key::kDel});
    const uint8_t k = KeyCurrentCode();
    if (k == key::kIns) {
      SubscribeOthers(nr, groups);
    } else if (k == key::kDel && current < kListInfoKeys) {
      const std::vector<uint16_t> users = ListChosenKeys(current);
      if (!Confirmed("Unsubscribe these users?", "Unsubscribe this user?", 1134)) continue;
      // Only users whose Disconnect succeeded leave the list, so the list stays in step with the
      // chain.
      std::vector<uint16_t> gone;
      for (uint16_t u : users)
        if (Disconnect(nr, u) == ChainResult::Done) gone.push_back(u);
      ListDeleteKeys(gone);
    } else if (k == key::kEsc) {
      break;
    }
  }
  ListClose();
}

// Choices 1 and 2 read the configured origin lines; 0 and any other byte, as a damaged record may
// hold, show "Custom".
std::string OriginText(uint8_t choice) {
  if (choice == 1 || choice == 2) return TrimRight(Config().record.Text(cfg::Origin(choice)));
  return "Custom";
}

bool OriginDialog(uint8_t& choice) {
  MenuCreate(3, 3, "Select an origin line");
  MenuHelpSet(1133);
  for (uint8_t c = 0; c <= 2; ++c) MenuAdd(OriginText(c));
  MenuOpen();
  const int result = MenuRun();
  MenuClose();
  if (result == kMenuEsc) return false;
  // Entries were added for choices 0, 1 and 2 in that order, so the offset from kMenuFirst is the
  // choice itself.
  choice = uint8_t(result - kMenuFirst);
  return true;
}

void OriginAkaDialog(uint8_t& originAka, AkaSet& seenBy) {
  ListCreate(38, 3, 39, ScreenRows() - 4, kListTopLeft, "Select a Origin (sender) AKA", 1136);
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (AkaText(k) != "0") ListAdd(AkaText(k), uint16_t(k), kListLast);
  ListSort();
  // The list opens on the row of the current origin AKA.
  ListGoto(originAka);
  const uint16_t chosen = ListRun(true, {});
  ListClose();
  // Esc or an information row leaves both the origin AKA and the SEEN-BY set as they were.
  if (KeyCurrentCode() != key::kEnter || chosen < 1 || chosen > kAkaSetAkas) return;
  originAka = uint8_t(chosen);
  AkaSetOnly(seenBy, chosen);
  MessageShow("Note: SEEN-BY AKAs have been reset to " + AkaText(chosen) + " only!");
}

void SeenByDialog(AkaSet& set) {
  ListCreate(3, 3, 39, ScreenRows() - 4, kListTopLeft, "AKAs that are added to the SEEN-BY", 1131);
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (AkaSetTest(set, k)) ListAdd(AkaText(k), uint16_t(k), kListSorted);
  for (;;) {
    uint16_t current = ListRunWithInfoRow("<no AKAs are added>", false, {key::kIns, key::kDel});
    const uint8_t k = KeyCurrentCode();
    if (k == key::kIns) {
      AkasNotAdded(set);
    } else if (k == key::kDel && current < kListInfoKeys) {
      const std::vector<uint16_t> akas = ListChosenKeys(current);
      if (!Confirmed("Remove these AKAs?", "Remove this AKA?", 1131)) continue;
      // Set and list are changed from the same keys, so the list keeps showing the set.
      for (uint16_t a : akas) AkaSetRemove(set, a);
      ListDeleteKeys(akas);
    } else if (k == key::kEsc) {
      break;
    }
  }
  ListClose();
}

}  // namespace korv::confedit
