#include "platform/swap.h"

#include <gtest/gtest.h>

#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

TEST(Swap, ReplacesEveryFileAndKeepsBackups) {
  TempDir t;
  t.Write("A", "old a");
  t.Write("B", "old b");
  t.Write("A.NEW", "new a");
  t.Write("B.NEW", "new b");
  SwapFailure f;
  ASSERT_TRUE(SwapCommit(t / "X.$$S", {{t / "A.NEW", t / "A", t / "A.OLD"}, {t / "B.NEW", t / "B", ""}}, f));
  EXPECT_EQ(t.Read("A"), "new a");
  EXPECT_EQ(t.Read("A.OLD"), "old a");
  EXPECT_EQ(t.Read("B"), "new b");
  EXPECT_FALSE(t.Exists("X.$$S"));
}

TEST(Swap, InterruptedSwapIsRolledForward) {
  TempDir t;
  // Killed after the first replacement: A is new already, B is still old.
  t.Write("A", "new a");
  t.Write("A.OLD", "old a");
  t.Write("B", "old b");
  t.Write("B.NEW", "new b");
  t.Write("X.$$S", t / "A.NEW\t" + t / "A\t" + t / "A.OLD\n" + t / "B.NEW\t" + t / "B\t\nEND\n");
  SwapFailure f;
  EXPECT_EQ(SwapRecover(t / "X.$$S", f), SwapRecovery::Completed);
  EXPECT_EQ(t.Read("A"), "new a");
  EXPECT_EQ(t.Read("A.OLD"), "old a");  // not moved a second time
  EXPECT_EQ(t.Read("B"), "new b");
  EXPECT_EQ(SwapRecover(t / "X.$$S", f), SwapRecovery::NothingToDo);
}

TEST(Swap, IntentCutShortIsNoIntent) {
  TempDir t;
  t.Write("A", "old a");
  t.Write("A.NEW", "new a");
  t.Write("B", "old b");
  t.Write("B.NEW", "new b");
  // Written only in part when the power went: no rename had begun, none may be done now.
  t.Write("X.$$S", t / "A.NEW\t" + t / "A\t\n" + t / "B.NEW\t");
  SwapFailure f;
  EXPECT_EQ(SwapRecover(t / "X.$$S", f), SwapRecovery::NothingToDo);
  EXPECT_EQ(t.Read("A"), "old a");
  EXPECT_EQ(t.Read("B"), "old b");
  EXPECT_FALSE(t.Exists("X.$$S"));
}

}  // namespace
}  // namespace korv
