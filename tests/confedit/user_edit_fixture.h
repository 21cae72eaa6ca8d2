// The user, list and group editors on a scripted screen over an empty system: users and
// subscriptions made to measure, records compared with the fields a test expects to change,
// and the subscription chains checked from both sides.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "confedit/area_io.h"
#include "tests/confedit/area_edit_fixture.h"

namespace korv::test {

class UserEditorTest : public AreaEditorTest {
 protected:
  // Reopens the scripted screen with this many rows.
  void ScreenRowsSet(int rows) {
    ScreenClose();
    screen_ = OpenScriptedScreen(80, rows);
  }

  static uint16_t AddUser(UserType type, const std::string& name, GroupSet groups = kAllGroups) {
    UserRecord u = NewUserRecord(type, Config().record);
    u.SetDword(user::AllowedGroups, groups);
    if (type == kFidoUser) PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(name));
    else u.SetText(user::UucpName, name);
    return UserAppend(u);
  }
  static std::string UserBytes(uint32_t nr) {
    UserRecord u;
    UserRead(nr, u);
    return std::string(u.Span().begin(), u.Span().end());
  }
  // The record against its old bytes patched by the changes: every other byte as it was.
  static void ExpectUser(uint32_t nr, const std::string& before, const std::vector<Change>& changes, const std::string& what) {
    ExpectRecordChanges(before, UserBytes(nr), changes, what + ": user " + std::to_string(nr));
  }

  // The areas of a user's chain, in chain order.
  static std::vector<uint16_t> AreasOf(uint16_t userNr) {
    UserRecord u;
    UserRead(userNr, u);
    std::vector<uint16_t> areas;
    ChainIterator it(u);
    for (uint16_t a; it.Next(a);) areas.push_back(a);
    return areas;
  }
  static std::vector<uint16_t> UsersOf(uint16_t areaNr) {
    AreaRecord a;
    AreaRead(areaNr, a);
    std::vector<uint16_t> users;
    ChainIterator it(a);
    for (uint16_t u; it.Next(u);) users.push_back(u);
    return users;
  }

  // Every chain walked to its end without damage, no subscription record in two chains or
  // twice in one, and every subscription of a user in use held by both sides.
  static void ExpectChainsSound(const std::string& what) {
    std::vector<int> owners(SubscrCount() + 1, 0);
    auto walk = [&](uint16_t head, const std::string& whose) {
      ChainWalk w(head);
      SubscriptionRecord rec;
      for (uint16_t nr; w.Step(nr, rec);)
        if (++owners[nr] > 1) ADD_FAILURE() << what << ": subscription record " << nr << " pointed at twice (" << whose << ")";
      if (w.Broken()) ADD_FAILURE() << what << ": broken chain of " << whose;
    };
    std::set<std::pair<uint16_t, uint16_t>> fromUsers, fromAreas;  // (user, area)
    for (uint32_t n = 1; n <= UserCount(); ++n) {
      UserRecord u;
      UserRead(n, u);
      walk(u.Word(user::FirstSubscription), "user " + std::to_string(n));
      if (u.Byte(user::Deleted) == 0)
        for (uint16_t a : AreasOf(uint16_t(n))) EXPECT_TRUE(fromUsers.insert({uint16_t(n), a}).second) << what << ": user " << n << " holds area " << a << " twice";
      else EXPECT_TRUE(AreasOf(uint16_t(n)).empty()) << what << ": deleted user " << n << " keeps areas";
    }
    for (uint32_t n = 1; n <= AreaCount(); ++n) {
      AreaRecord a;
      AreaRead(n, a);
      walk(a.Word(area::FirstSubscription), "area " + std::to_string(n));
      for (uint16_t u : UsersOf(uint16_t(n))) EXPECT_TRUE(fromAreas.insert({u, uint16_t(n)}).second) << what << ": area " << n << " holds user " << u << " twice";
    }
    EXPECT_EQ(fromUsers, fromAreas) << what << ": the two sides of the subscriptions differ";
  }

  bool SawAnywhere(const std::string& text) const {
    for (int n = 1; n <= screen_->KeysRead(); ++n)
      for (int row = 1; row <= ScreenRows(); ++row)
        if (screen_->Seen(n).Text(1, row, 80).find(text) != std::string::npos) return true;
    return false;
  }
  // The screen as it was when the last key was read.
  std::string Row(int row) const { return screen_->Seen(screen_->KeysRead()).Text(1, row, 80); }
};

}  // namespace korv::test
