// Where values live: small plain values in the node itself, every other one
// in a cell. Both kinds answer every read and write form alike, check their
// type, hold against writes during reads, and leave nothing behind in a slot
// that a later node reuses.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

enum class Tone : std::uint8_t { low, high };

struct Point {
  std::int32_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

// Plain but larger than a word: kept in a cell.
struct Box {
  std::int64_t left, right;
  friend bool operator==(const Box&, const Box&) = default;
};

static_assert(kKeptInNode<int> && kKeptInNode<Tone> && kKeptInNode<Point> && kKeptInNode<const char*>);
static_assert(!kKeptInNode<Box> && !kKeptInNode<std::string>);

// Two distinct values of each type.
template <class T>
std::pair<T, T> two_values();
template <>
std::pair<int, int> two_values() { return {1, 2}; }
template <>
std::pair<Tone, Tone> two_values() { return {Tone::low, Tone::high}; }
template <>
std::pair<Point, Point> two_values() { return {{1, 2}, {3, 4}}; }
template <>
std::pair<const char*, const char*> two_values() {
  static const char a[] = "a", b[] = "b";
  return {a, b};
}
template <>
std::pair<Box, Box> two_values() { return {{1, 2}, {3, 4}}; }
template <>
std::pair<std::string, std::string> two_values() { return {"first", "second"}; }

template <class T>
class NodeValues : public ReactiveTest {};
using ValueTypes = ::testing::Types<int, Tone, Point, const char*, Box, std::string>;
TYPED_TEST_SUITE(NodeValues, ValueTypes);

TYPED_TEST(NodeValues, EveryReadAndWriteFormSeesTheSameValue) {
  using T = TypeParam;
  const auto [a, b] = two_values<T>();
  auto signal = Signal<T>::create(a);
  EXPECT_EQ(this->rt().node(signal.id())->value.kept_here(), kKeptInNode<T>);
  auto same = [&](const T& expected) {
    EXPECT_EQ(signal.get(), expected);
    EXPECT_EQ(signal.get_untracked(), expected);
    EXPECT_EQ(signal.try_get(), expected);
    EXPECT_EQ(signal.with([](const T& value) { return value; }), expected);
    EXPECT_EQ(signal.try_with([](const T& value) { return value; }), expected);
    Rc<ValueCell> cell = this->rt().read_value_cell(signal.id());
    ASSERT_TRUE(cell);
    EXPECT_EQ(*cell_value<T>(*cell), expected) << "the type-erased read answers a cell of the type";
  };
  auto memo = Memo<T>::create([signal] { return signal.get(); });
  std::vector<T> seen;
  Effect::create([&] { seen.push_back(memo.with([](const T& value) { return value; })); });
  same(a);
  signal.set(b);
  same(b);
  EXPECT_FALSE(signal.set_if_changed(b));
  EXPECT_TRUE(signal.set_if_changed(a));
  same(a);
  signal.update([&](T& value) { value = b; });
  same(b);
  EXPECT_EQ(memo.get(), b);
  this->rt().drain();
  EXPECT_EQ(seen, (std::vector<T>{a, b})) << "the memo stored each change, and only changes";
  EXPECT_EQ(this->rt().node(memo.id())->value.kept_here(), kKeptInNode<T>);
}

// A value kept in the node is checked against its type as one in a cell is,
// and an effect, which never holds a value, reads as one without.
TYPED_TEST(NodeValues, ReadsAndWritesOfAnotherTypeFindNothing) {
  using T = TypeParam;
  using Other = std::conditional_t<std::is_same_v<T, int>, std::string, int>;
  const auto [a, b] = two_values<T>();
  auto signal = Signal<T>::create(a);
  auto as_other = Signal<Other>::from_id(signal.id(), signal.created_at());
  EXPECT_EQ(as_other.try_get(), std::nullopt);
  EXPECT_FALSE(as_other.try_with([](const Other&) {}));
  EXPECT_NE(fault_of([&] { as_other.get(); }), "");
  as_other.set(Other{});
  EXPECT_EQ(signal.get(), a) << "a write of another type changes nothing";
  EXPECT_EQ(fault_of([&] { Memo<Other>::from_id(signal.id(), signal.created_at()).get(); }),
            "orv-reactive: memo type mismatch");

  Effect effect = Effect::create([] {});
  auto effect_as_value = Signal<T>::from_id(effect.id(), signal.created_at());
  EXPECT_EQ(effect_as_value.try_get(), std::nullopt);
  effect_as_value.set(b);
  EXPECT_EQ(effect_as_value.try_get(), std::nullopt) << "an effect takes no value";
  EXPECT_FALSE(this->rt().read_value_cell(effect.id()));
  EXPECT_EQ(fault_of([&] { Memo<T>::from_id(effect.id(), signal.created_at()).get(); }),
            "orv-reactive: read of disposed Memo created at " + format_location(signal.created_at()));
}

// The slot of a disposed node is reused by the next one: the old handle
// names nothing, and the new node sees nothing of the old value or type.
TYPED_TEST(NodeValues, ASlotReusedAfterDisposalHoldsOnlyTheNewValue) {
  using T = TypeParam;
  using Other = std::conditional_t<std::is_same_v<T, int>, std::string, int>;
  const auto [a, b] = two_values<T>();
  Scope owner = Scope::new_child();
  auto old = with_scope(owner, [&] { return Signal<T>::create(a); });
  owner.dispose();
  auto other = Signal<Other>::create(Other{});
  ASSERT_EQ(other.id().index, old.id().index) << "the slot is reused";
  EXPECT_EQ(old.try_get(), std::nullopt);
  old.set(b);
  EXPECT_EQ(other.get(), Other{});
  EXPECT_EQ(Signal<T>::from_id(other.id(), other.created_at()).try_get(), std::nullopt);
  auto memo = Memo<T>::create([b] { return b; });
  EXPECT_EQ(memo.get(), b);
}

using KeptValues = ReactiveTest;

constexpr std::string_view kWriteDuringRead =
    "orv-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight — the "
    "write would be lost. Finish the read closure first (copy the value out with get()) and write "
    "after it returns.";

// A `with` closure over a value kept in the node gets a copy, and the node
// holds the read until the closure ends, also when it faults.
TEST_F(KeptValues, WithHoldsTheValueAgainstWritesUntilItEnds) {
  auto count = Signal<int>::create(1);
  EXPECT_EQ(count.with([&](const int& outer) {
    return count.with([&](const int& inner) {
      EXPECT_EQ(rt().node(count.id())->reads, 2u);
      return outer + inner + count.get();
    });
  }),
            3);
  EXPECT_EQ(fault_of([&] { count.with([&](int) { count.set(2); }); }), kWriteDuringRead);
  EXPECT_EQ(fault_of([&] { count.try_with([&](int) { count.update([](int& c) { ++c; }); }); }), kWriteDuringRead);
  EXPECT_EQ(rt().node(count.id())->reads, 0u) << "the holds end on the fault";
  EXPECT_NE(fault_of([&] {
              count.update([&](int& c) {
                c = 5;
                EXPECT_FALSE(rt().read_value_cell(count.id())) << "held for writing, it has no value to share";
                count.get();
              });
            }),
            "");
  EXPECT_EQ(count.get(), 1) << "a write that faults leaves the old value";
  count.set(6);
  EXPECT_EQ(count.get(), 6);
}

// A closure that disposes its own signal leaves the node that reuses the
// slot alone: the read hold ends on the old node, the write goes nowhere.
TEST_F(KeptValues, ClosuresThatDisposeTheirSignalLeaveTheSlotsNextNodeAlone) {
  Scope reader_owner = Scope::new_child();
  auto read = with_scope(reader_owner, [] { return Signal<int>::create(1); });
  Signal<int> next;
  read.with([&](const int& value) {
    reader_owner.dispose();
    next = Signal<int>::create(7);
    EXPECT_EQ(next.id().index, read.id().index);
    EXPECT_EQ(value, 1) << "the closure's copy outlives the node";
  });
  next.set(8);
  EXPECT_EQ(next.get(), 8);
  EXPECT_EQ(rt().node(next.id())->reads, 0u);

  Scope writer_owner = Scope::new_child();
  auto written = with_scope(writer_owner, [] { return Signal<int>::create(1); });
  Signal<int> after;
  written.update([&](int& value) {
    writer_owner.dispose();
    after = Signal<int>::create(7);
    value = 99;
  });
  EXPECT_EQ(after.id().index, written.id().index);
  EXPECT_EQ(after.get(), 7) << "the write went nowhere";
  EXPECT_EQ(written.try_get(), std::nullopt);
}

TEST_F(KeptValues, MemoWithSeesItsValueThoughTheClosureSetsOffARecompute) {
  auto source = Signal<int>::create(1);
  auto doubled = Memo<int>::create([source] { return source.get() * 2; });
  doubled.with([&](const int& value) {
    source.set(5);
    EXPECT_EQ(doubled.get(), 10);
    EXPECT_EQ(value, 2);
  });
}

// A value kept in the node whose type compares with code of its own goes
// through the store step, which still finds an equal value no change.
TEST_F(KeptValues, AnEqualRecomputedValueIsNoChange) {
  auto source = Signal<int>::create(1);
  auto point = Memo<Point>::create([source] { return Point{source.get() % 2, 0}; });
  EXPECT_EQ(point.get(), (Point{1, 0}));
  const std::uint64_t changed_at = rt().node(point.id())->changed_at;
  source.set(3);
  const std::uint64_t clock = rt().clock();
  EXPECT_EQ(point.get(), (Point{1, 0}));
  EXPECT_EQ(rt().node(point.id())->changed_at, changed_at);
  EXPECT_EQ(rt().clock(), clock);
  source.set(4);
  EXPECT_EQ(point.get(), (Point{0, 0}));
  EXPECT_GT(rt().node(point.id())->changed_at, changed_at);
}

TEST_F(KeptValues, TypeErasedPathsServeBothKindsOfStorage) {
  auto count = Signal<int>::create(1);
  EXPECT_FALSE(rt().cell_for_write(count.id())) << "a value kept in the node has no cell to write";
  rt().set_cell(count.id(), make_rc<TypedCell<int>>(4));
  EXPECT_TRUE(rt().node(count.id())->value.kept_here()) << "a cell of a kept type is stored in the node";
  EXPECT_EQ(count.get(), 4);
  rt().set_cell(count.id(), make_rc<TypedCell<std::string>>("text"));
  EXPECT_EQ(count.try_get(), std::nullopt);
  EXPECT_EQ(Signal<std::string>::from_id(count.id(), count.created_at()).get(), "text");
  EXPECT_TRUE(rt().cell_for_write(count.id()));
  rt().set_cell(count.id(), make_rc<ValueCell>(TypeId{}));
  EXPECT_EQ(count.try_get(), std::nullopt) << "a cell of no type, as one held for writing, stays a cell";
  rt().set_cell(count.id(), nullptr);
  EXPECT_FALSE(rt().read_value_cell(count.id()));
  count.set(3);
  EXPECT_EQ(count.try_get(), std::nullopt) << "a node without value takes no write";
}

}  // namespace
}  // namespace orv_reactive::testing
