/*
 * Checks that a BorrowCell counts its shared borrows, refuses a conflicting one with an empty
 * optional or a Panic, and is free again once its guards are destroyed. The flag and depth guards
 * are put through the same unwinding, and the text taken from a caught exception is checked last.
 */
#include "orv/base/borrow_cell.hpp"

#include <gtest/gtest.h>

#include "orv/base/scope_guard.hpp"

namespace {

using orv::BorrowCell;
using orv::Panic;

TEST(BorrowCell, SharedBorrowsStackAndBlockExclusiveOnes) {
  BorrowCell<int> cell(5);
  auto first = cell.borrow();
  auto second = cell.borrow();
  EXPECT_EQ(*first + *second, 10);
  // The count of 2 belongs to first and second, so both guards must still be alive here.
  EXPECT_EQ(cell.borrow_state(), 2);
  EXPECT_FALSE(cell.try_borrow_mut().has_value());
  try {
    cell.borrow_mut("already borrowed: tree");
    FAIL() << "expected a fault";
  } catch (const Panic& fault) {
    EXPECT_STREQ(fault.what(), "already borrowed: tree");
  }
}

TEST(BorrowCell, ExclusiveBorrowBlocksEveryOther) {
  BorrowCell<int> cell;
  auto guard = cell.borrow_mut();
  *guard = 3;
  EXPECT_FALSE(cell.try_borrow().has_value());
  EXPECT_THROW(cell.borrow(), Panic);
  EXPECT_THROW(cell.borrow_mut(), Panic);
}

TEST(BorrowCell, BorrowsAreReleasedWhenAFaultUnwinds) {
  BorrowCell<int> cell(1);
  EXPECT_THROW(
      {
        auto guard = cell.borrow_mut();
        orv::panic("inner fault");
      },
      Panic);
  // Unwinding destroyed the guard before EXPECT_THROW caught the Panic.
  EXPECT_FALSE(cell.is_borrowed());
  // The first star opens the optional, the second reads through the guard.
  EXPECT_EQ(**cell.try_borrow_mut(), 1);
}

TEST(ScopeGuards, RestoreFlagsOnUnwind) {
  bool pumping = false;
  int depth = 0;
  EXPECT_THROW(
      {
        orv::Restore flag(pumping, true);
        orv::DepthGuard level(depth);
        EXPECT_TRUE(pumping);
        EXPECT_EQ(depth, 1);
        orv::panic("boom");
      },
      Panic);
  EXPECT_FALSE(pumping);
  EXPECT_EQ(depth, 0);
}

TEST(Panic, DescribeExceptionFallsBackForForeignPayloads) {
  auto fault = std::make_exception_ptr(Panic("disposed"));
  EXPECT_EQ(orv::describe_exception(fault, "<non-string panic>"), "disposed");
  // The payload is an int, so the fallback text comes back.
  EXPECT_EQ(orv::describe_exception(std::make_exception_ptr(17), "<non-string panic>"),
            "<non-string panic>");
}

}  // namespace
