/*
 * Checks that nested scopes share one budget's spending and its once-only reports, and that the
 * next outermost scope clears them.
 */
#include "events/WorkBudget.h"

#include <gtest/gtest.h>

namespace morvask {
namespace {

TEST(WorkBudget, OnlyTheOutermostScopeStartsAfresh) {
  WorkBudget budget;
  {
    WorkBudget::Scope outer(budget);
    EXPECT_TRUE(outer.Outermost());
    budget.Spend(WorkBudget::kUnits);
    EXPECT_TRUE(budget.FirstReport("x"));
    EXPECT_FALSE(budget.FirstReport("x"));
    EXPECT_TRUE(budget.FirstRunaway());
    {
      WorkBudget::Scope inner(budget);
      EXPECT_FALSE(inner.Outermost());
      EXPECT_TRUE(budget.Exhausted());
      EXPECT_FALSE(budget.FirstRunaway());
    }
  }
  // The outer scope has ended here, so this one is outermost again and starts afresh.
  WorkBudget::Scope next(budget);
  EXPECT_FALSE(budget.Exhausted());
  EXPECT_TRUE(budget.FirstReport("x"));
  EXPECT_TRUE(budget.FirstRunaway());
}

}  // namespace
}  // namespace morvask
