// A user's subscriptions from the form, and deleting users from the list: after every edit
// both sides of every subscription agree and no chain record is lost or shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "confedit/user_edit.h"
#include "confedit/user_edit_form.h"
#include "confedit/user_edit_subscr.h"
#include "ui/dialogs.h"
#include "tests/confedit/user_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

class UserSubscriptions : public UserEditorTest {
 protected:
  void SetUp() override {
    UserEditorTest::SetUp();
    echoA = AddArea("ECHO.A");
    echoB = AddArea("ECHO.B");
    net = AddArea("NET.C");
    AreaRecord a;
    AreaRead(net, a);
    a.SetByte(area::AreaType, 1);
    AreaWrite(net, a);
    other = AddArea("ECHO.D", 2);
    gone = AddArea("ECHO.GONE");
    AreaRead(gone, a);
    a.SetByte(area::Deleted, 1);
    AreaWrite(gone, a);
    peer = AddUser(kFidoUser, "2:280/5", 1);
  }
  uint16_t echoA = 0, echoB = 0, net = 0, other = 0, gone = 0, peer = 0;
};

// The form starts on "Subscribed to"; Enter opens the dialog, Ins the areas to add.
TEST_F(UserSubscriptions, AddAndRemoveFromTheForm) {
  struct Step {
    const char* what;
    std::vector<KeyPress> keys;
    std::vector<uint16_t> areas;  // the user's areas afterwards, in chain order
  };
  const std::vector<Step> steps = {
      {"add the current area", {kEnter, kIns, kEnter, kEsc, kEsc}, {1}},
      {"add the only one left", {kEnter, kIns, kEnter, kEsc, kEsc}, {1, 2}},
      {"nothing left to add", {kEnter, kIns, kEnter, kEsc, kEsc}, {1, 2}},
      {"Esc on the question keeps the area", {kEnter, kDel, kEsc, kEsc, kEsc}, {1, 2}},
      {"remove the current area", {kEnter, kDel, kEnter, kEsc, kEsc}, {2}},
      {"add it again, into the empty slot", {kEnter, kIns, kEnter, kEsc, kEsc}, {1, 2}},
      {"remove both tagged", {kEnter, kF5, kF5, kDel, kEnter, kDown, kEsc, kEsc}, {}},
      {"add both tagged", {kEnter, kIns, kF5, kF5, kEnter, kDown, kEsc, kEsc}, {1, 2}},
  };
  // A waiting Esc stops a run of several areas between two: these runs are followed by a Down.
  for (const Step& s : steps) {
    Keys(s.keys);
    UserEdit(peer);
    EXPECT_FALSE(screen_->KeyWaiting()) << s.what;
    EXPECT_EQ(AreasOf(peer), s.areas) << s.what;
    for (uint16_t a : {echoA, echoB}) {
      const bool in = std::ranges::find(s.areas, a) != s.areas.end();
      EXPECT_EQ(UsersOf(a), in ? std::vector<uint16_t>{peer} : std::vector<uint16_t>{}) << s.what << ", area " << a;
    }
    ExpectChainsSound(s.what);
  }
  EXPECT_TRUE(SawAnywhere("Allowed areas not subscribed to"));
  EXPECT_TRUE(SawAnywhere("<already subscribed to all areas>"));
  EXPECT_TRUE(SawAnywhere("Unsubscribe these areas?"));
  EXPECT_TRUE(SawAnywhere("Unsubscribe this area?"));
  for (const char* never : {"NET.C", "ECHO.D", "ECHO.GONE"}) EXPECT_FALSE(SawAnywhere(never)) << never << " is never offered";
}

// The groups as edited decide what is offered, before the form is left.
TEST_F(UserSubscriptions, EditedGroupsDecideWhatIsOffered) {
  Keys({kUp, kEnter, kIns, kEnter, kEsc});  // group B allowed too
  Keys({kDown, kEnter, kIns, kDown, kDown, kEnter, kEsc, kEsc});
  UserEdit(peer);
  EXPECT_EQ(AreasOf(peer), std::vector<uint16_t>{other});
  UserRecord u;
  UserRead(peer, u);
  EXPECT_EQ(u.Dword(user::AllowedGroups), 3u);
  ExpectChainsSound("group B");
}

// Deleting from the list: the current user, then the tagged ones; every subscription goes.
TEST_F(UserSubscriptions, DeleteUsersFromTheList) {
  const uint16_t second = AddUser(kFidoUser, "2:280/6", 1), third = AddUser(kUucpUser, "uupeer", 1);
  for (uint16_t u : {peer, second, third})
    for (uint16_t a : {echoA, echoB, other}) ASSERT_EQ(Connect(a, u), ChainResult::Done);
  Keys({kDel, kEsc});          // the question answered with Esc: nothing goes
  Keys({kDel, kEnter});        // the current (first) user: 2:280/5
  Keys({kF5, kF5, kDel, kEnter, kEsc});
  UserEditorRun();
  EXPECT_TRUE(SawAnywhere("Delete this user?"));
  EXPECT_TRUE(SawAnywhere("Delete all tagged users?"));
  EXPECT_TRUE(SawAnywhere("<no users configured>"));
  for (uint16_t u : {peer, second, third}) {
    UserRecord rec;
    UserRead(u, rec);
    EXPECT_EQ(rec.Byte(user::Deleted), 1) << u;
  }
  for (uint16_t a : {echoA, echoB, other}) EXPECT_TRUE(UsersOf(a).empty()) << a;
  ExpectChainsSound("all deleted");
}

// A user chain that runs in a circle ends the delete with the integrity message.
TEST_F(UserSubscriptions, LoopingChainEndsTheDelete) {
  for (uint16_t a : {echoA, echoB, other}) Connect(a, peer);
  for (int i = 0; i < 5; ++i) Connect(echoA, AddUser(kUucpUser, "x" + std::to_string(i)));
  UserRecord u;
  UserRead(peer, u);
  SubscriptionRecord rec;
  const uint16_t head = u.Word(user::FirstSubscription);
  SubscrRead(head, rec);
  rec.SetNext(head);
  SubscrWrite(head, rec);
  DbSetNotifier([](std::string_view text) { MessageShow(text); });
  Keys({kEsc});
  UserDelete(peer);
  DbSetNotifier(nullptr);
  EXPECT_TRUE(SawAnywhere("Detected database integrity error"));
  UserRead(peer, u);
  EXPECT_EQ(u.Byte(user::Deleted), 1);
}

// Many users and areas, subscribed at random, then deleted in turns: the chains stay sound
// and the survivors keep exactly their subscriptions.
TEST_F(UserSubscriptions, GeneratedSystemDeletes) {
  std::mt19937 random(7);
  std::vector<uint16_t> users, areas;
  for (int i = 0; i < 40; ++i) areas.push_back(AddArea("GEN." + std::to_string(i)));
  for (int i = 0; i < 30; ++i) users.push_back(AddUser(kFidoUser, "2:281/" + std::to_string(i), 1));
  std::set<std::pair<uint16_t, uint16_t>> expected;
  for (int n = 0; n < 600; ++n) {
    const uint16_t u = users[random() % users.size()], a = areas[random() % areas.size()];
    if (Connect(a, u) == ChainResult::Done) expected.insert({u, a});
  }
  for (int n = 0; n < 100; ++n) {
    const uint16_t u = users[random() % users.size()], a = areas[random() % areas.size()];
    if (Disconnect(a, u) == ChainResult::Done) expected.erase({u, a});
  }
  ExpectChainsSound("generated");
  for (size_t i = 0; i < users.size(); i += 3) {
    UserDelete(users[i]);
    std::erase_if(expected, [&](const auto& s) { return s.first == users[i]; });
    ExpectChainsSound("after deleting user " + std::to_string(users[i]));
  }
  std::set<std::pair<uint16_t, uint16_t>> held;
  for (uint16_t u : users)
    for (uint16_t a : AreasOf(u)) held.insert({u, a});
  EXPECT_EQ(held, expected);
}

}  // namespace
}  // namespace korv
