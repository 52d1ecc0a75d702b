/*
 * Checks that a box builds its piece once, destroys a piece it never built, and allocates nothing
 * for a piece without data. The aligned operator new and delete are replaced for the whole program
 * by versions that count, and the tests compare the counters before and after. LoggedPiece reports
 * builds and drops to a vector owned by the test, which must outlive the boxes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/pieces/piece.hpp"

// Boxes allocate with the aligned forms; counting them shows which boxes
// touch the heap.
namespace {
// Per thread, so work on other threads does not disturb a test's difference.
thread_local int aligned_allocations = 0;
thread_local int aligned_frees = 0;
}  // namespace

void* operator new(std::size_t size, std::align_val_t align) {
  ++aligned_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes at
  // alignment 16 ask for 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept {
  ++aligned_frees;
  std::free(p);
}
// A delete expression may pick the sized or the unsized form, so both count.
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  ++aligned_frees;
  std::free(p);
}

namespace orv_pieces {
namespace {

using orv_core::tree::NodeId;

// A piece whose build and destruction are written to a log.
struct LoggedPiece {
  std::vector<std::string>* log;
  std::string name;
  NodeId answer;
  bool moved_from = false;

  LoggedPiece(std::vector<std::string>* l, std::string n, NodeId a)
      : log(l), name(std::move(n)), answer(a) {}
  // Marks the source as moved from so that its destructor stays silent: however often a piece
  // moves on its way into a box, it logs one drop.
  LoggedPiece(LoggedPiece&& other) noexcept
      : log(other.log), name(std::move(other.name)), answer(other.answer) {
    other.moved_from = true;
  }
  ~LoggedPiece() {
    if (!moved_from) log->push_back("drop " + name);
  }
  NodeId build(BuildCtx ctx) && {
    log->push_back("build " + name + " under " + std::to_string(ctx.parent.to_word()));
    return answer;
  }
};

struct EmptyPiece {
  NodeId build(BuildCtx ctx) && { return ctx.parent; }
};

const NodeId kParent = NodeId::from_word(0x0000000100000007);
const NodeId kNode = NodeId::from_word(0x0000000200000009);

TEST(AnyPiece, BuildsOnceUnderTheParentAndEmptiesTheBox) {
  std::vector<std::string> log;
  AnyPiece box(LoggedPiece(&log, "label", kNode));
  EXPECT_TRUE(box.has_piece());
  EXPECT_EQ(std::move(box).build({kParent}), kNode);
  EXPECT_FALSE(box.has_piece());
  // The drop is already logged while the box is still in scope, so build itself destroys the
  // piece.
  EXPECT_EQ(log, (std::vector<std::string>{"build label under " + std::to_string(kParent.to_word()),
                                           "drop label"}));
  EXPECT_THROW(std::move(box).build({kParent}), orv::Panic) << "a box builds at most once";
}

TEST(AnyPiece, DroppingUnbuiltDestroysThePieceWithoutBuildingIt) {
  std::vector<std::string> log;
  const int frees = aligned_frees;
  {
    AnyPiece box(LoggedPiece(&log, "a", kNode));
    AnyPiece moved = std::move(box);
    // The box was emptied by the move, so assigning to it drops nothing. At the end of the block
    // moved goes first with "a", then box with "b".
    box = AnyPiece(LoggedPiece(&log, "b", kNode));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"drop a", "drop b"})) << "the later box goes first";
  // One free for each piece; moving a box and assigning over an empty one add none.
  EXPECT_EQ(aligned_frees - frees, 2);
}

TEST(AnyPiece, AZeroSizePieceIsNeverAllocatedOrFreed) {
  const int allocations = aligned_allocations;
  const int frees = aligned_frees;
  AnyPiece box{EmptyPiece{}};
  // The counters must stay put through a move, a build and a drop without a build.
  AnyPiece moved = std::move(box);
  EXPECT_EQ(std::move(moved).build({kParent}), kParent);
  AnyPiece dropped{EmptyPiece{}};
  EXPECT_EQ(aligned_allocations, allocations);
  EXPECT_EQ(aligned_frees, frees);
}

TEST(AnyPiece, ABoxCarriesABoxAndBuildsWhatItHolds) {
  std::vector<std::string> log;
  AnyPiece inner(LoggedPiece(&log, "inner", kNode));
  AnyPiece outer(std::move(inner));
  EXPECT_FALSE(inner.has_piece());
  EXPECT_EQ(std::move(outer).build({kParent}), kNode);
  EXPECT_EQ(log.back(), "drop inner");
}

}  // namespace
}  // namespace orv_pieces
