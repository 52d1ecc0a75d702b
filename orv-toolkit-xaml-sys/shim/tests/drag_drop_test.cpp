// Drag sources and drop targets through in-process drag sessions and
// drops from other programs.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "drag_drop.hpp"
#include "transfer_formats.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Kind;
using orv_ui::PointerPhase;

// Drives drags between elements of one window, and drops coming from outside it, and checks what
// the C callbacks of a source and a target hear. The callbacks write to one global record because
// they are plain functions with no context argument; a test steers them through the same record,
// by changing the payload or the answer to accept. The fixture resets the record and wires one
// source and one target before each test. Injected input takes effect when the loop is settled, so
// expectations come after that. The last tests need no window and read an outside package
// directly.
struct Calls {
  orv_ui::Bytes payload;  // what the source hands out
  bool payload_null = false;
  int released = 0;
  bool accept = true;
  std::vector<std::string> accepted_types;
  int leaves = 0;
  std::vector<ElementHandle*> left;  // in order
  std::vector<orv_ui::Bytes> dropped;
  std::vector<bool> own;
};
Calls calls;

// Lends a pointer into the record instead of a copy, so a test must change the payload before the
// drag starts and leave it alone until release has run. On null the length is left unwritten.
uint8_t* give(ElementHandle*, double, double, uint64_t* length) {
  if (calls.payload_null) return nullptr;
  *length = calls.payload.size();
  return calls.payload.data();
}
// The same pointer and length must come back that give handed out. The count shows that this
// happens once per drag.
void release(uint8_t* bytes, uint64_t length) {
  EXPECT_EQ(bytes, calls.payload.data());
  EXPECT_EQ(length, calls.payload.size());
  ++calls.released;
}
// Records the question before answering, so the number of entries is how often the target was
// asked, refusals included.
bool accept(ElementHandle*, double, double, const char* types, bool) {
  calls.accepted_types.emplace_back(types);
  return calls.accept;
}
// Copies the bytes, so the tests can compare them after the drop is over. The flag is true for a
// drag that began in this process and false for a drop from another program.
bool take(ElementHandle*, double, double, const uint8_t* bytes, uint64_t length, bool own) {
  calls.dropped.emplace_back(bytes, bytes + length);
  calls.own.push_back(own);
  return true;
}
void leave(ElementHandle* element) {
  ++calls.leaves;
  calls.left.push_back(element);
}

class DragDrop : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    calls = {};
    calls.payload = encode_payload(std::vector<Representation>{{"text/plain", {'h', 'i'}}});
    source = keep(add(Kind::canvas, root, 0, 0, 50, 50));
    target = keep(add(Kind::canvas, root, 100, 0, 50, 50));
    orv_xaml_drag_source(source, give, release);
    orv_xaml_drop_target(target, accept, take, leave);
    settle();
  }
  // The source spans x 0 to 50 and the target 100 to 150. The press at 25 and the move to 40 are
  // on the source; 120 and 125 are both on the target, so it is hovered twice before the release
  // drops there.
  void drag_to_target() {
    using orv_ui::test_control::inject_pointer;
    for (auto [phase, x] : {std::pair{PointerPhase::down, 25.0}, {PointerPhase::move, 40.0}, {PointerPhase::move, 120.0},
                           {PointerPhase::move, 125.0}, {PointerPhase::up, 125.0}}) {
      inject_pointer(window(), phase, {x, 25});
      settle();
    }
  }
  ElementHandle* source = nullptr;
  ElementHandle* target = nullptr;
};

TEST_F(DragDrop, AnInProcessDragDeliversThePayloadAsOwnDrag) {
  drag_to_target();
  EXPECT_EQ(calls.released, 1);
  ASSERT_EQ(calls.dropped.size(), 1u);
  EXPECT_EQ(calls.dropped[0], calls.payload);
  EXPECT_TRUE(std::equal(calls.dropped[0].begin(), calls.dropped[0].begin() + 6, "ORVDND"));
  EXPECT_THAT(calls.own, ::testing::ElementsAre(true));
  ASSERT_FALSE(calls.accepted_types.empty());
  // Each name ends in a newline, the last one too. The toolkit's own format comes first, and
  // text/plain is listed twice, so the list is not free of duplicates.
  EXPECT_EQ(calls.accepted_types[0], "application/vnd.orv.transfer\ntext/plain\nText\ntext/plain\n");
  EXPECT_TRUE(current_drag_identifier().empty());  // the drag completed
}

TEST_F(DragDrop, ARefusingTargetGetsLeaveAndNeverTheBytes) {
  calls.accept = false;
  drag_to_target();
  // The moves to 120 and 125 each ask again: one refusal does not settle the rest of the hover.
  EXPECT_GE(calls.accepted_types.size(), 2u);
  EXPECT_EQ(calls.leaves, 1);
  EXPECT_TRUE(calls.dropped.empty());
}

TEST_F(DragDrop, ATruncatedPayloadCancelsTheDrag) {
  // Twelve bytes keep the six-byte ORVDND mark but not the whole payload, so the start looks right
  // and reading fails further on.
  calls.payload.resize(12);
  drag_to_target();
  EXPECT_EQ(calls.released, 1);  // the bytes were copied before they were read
  EXPECT_TRUE(calls.accepted_types.empty());
  EXPECT_TRUE(calls.dropped.empty());
  EXPECT_TRUE(current_drag_identifier().empty());
}

TEST_F(DragDrop, ANullPayloadStartsNoDrag) {
  calls.payload_null = true;
  drag_to_target();
  // With no bytes handed out there is nothing to give back, so release must not run.
  EXPECT_EQ(calls.released, 0);
  EXPECT_TRUE(calls.accepted_types.empty());
}

TEST_F(DragDrop, WiringTwiceStillDeliversOnce) {
  // SetUp has already wired both elements with these callbacks. A second set of handlers would
  // double the counts below.
  orv_xaml_drop_target(target, accept, take, leave);
  orv_xaml_drag_source(source, give, release);
  drag_to_target();
  EXPECT_EQ(calls.released, 1);
  EXPECT_EQ(calls.dropped.size(), 1u);
  EXPECT_THAT(calls.own, ::testing::ElementsAre(true));
}

TEST_F(DragDrop, ADestroyedTargetIsAskedNothing) {
  using orv_ui::test_control::inject_pointer;
  inject_pointer(window(), PointerPhase::down, {25, 25});
  inject_pointer(window(), PointerPhase::move, {40, 25});
  inject_pointer(window(), PointerPhase::move, {120, 25});
  settle();
  // Counted after the hover at 120, so any question asked once the handle is gone shows up as a
  // difference.
  std::size_t asked = calls.accepted_types.size();
  ElementHandle* again = testing::handle_of(orv_ui::Ref<orv_ui::Element>(testing::element_of(target)));
  orv_xaml_destroy_element(target);  // the element lives on through the second handle
  // The handle is already destroyed, so it comes off the fixture's list of handles.
  std::erase(owned, target);
  inject_pointer(window(), PointerPhase::move, {125, 25});
  inject_pointer(window(), PointerPhase::move, {300, 25});
  inject_pointer(window(), PointerPhase::up, {300, 25});
  settle();
  EXPECT_EQ(calls.accepted_types.size(), asked);
  // The drag was over the element when its handle went, yet not even the leave is reported.
  EXPECT_EQ(calls.leaves, 0);
  EXPECT_TRUE(calls.dropped.empty());
  orv_xaml_destroy_element(again);
}

// A drop too large to read is refused, and the target still hears the drag
// end there, so nothing it shows while hovered stays behind.
TEST_F(DragDrop, ADropTooLargeToReadStillEndsTheHover) {
  ElementHandle* handle = keep(add(Kind::canvas, root, 0, 60, 50, 50));
  orv_xaml_hit_testable(handle);
  orv_ui::Element& big = *testing::element_of(handle);
  // Set up on the element itself and not through orv_xaml_drag_source, so the handler can fill the
  // package with more than the shim will read.
  big.set(orv_ui::Prop::can_drag, true);
  big.add_handler(orv_ui::Event::drag_starting, [](orv_ui::Element&, orv_ui::EventArgs& args) {
    auto& drag = *std::get<orv_ui::DragEventRef>(args.payload);
    // The bound is inclusive: indices 0 to kMaxRepresentations make one representation more than
    // the limit. Each holds a single byte, so it is the count that is too large.
    for (std::size_t i = 0; i <= kMaxRepresentations; ++i) drag.data->set_data("text/x-part-" + std::to_string(i), {'x'});
    drag.allowed_operations = orv_ui::kOperationCopy;
  });
  settle();
  using orv_ui::test_control::inject_pointer;
  for (auto [phase, at] : {std::pair{PointerPhase::down, orv_ui::Point{25, 85}}, {PointerPhase::move, {40, 85}},
                           {PointerPhase::move, {120, 25}}, {PointerPhase::move, {125, 25}}, {PointerPhase::up, {125, 25}}}) {
    inject_pointer(window(), phase, at);
    settle();
  }
  // The target was asked and said yes, so the missing drop comes from the reading and not from a
  // refusal.
  EXPECT_FALSE(calls.accepted_types.empty());
  EXPECT_TRUE(calls.dropped.empty());
  EXPECT_EQ(calls.leaves, 1);
}

TEST_F(DragDrop, AnOutsideDropReachesOnlyAnAcceptingTarget) {
  orv_ui::DataPackage files;
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back("/tmp/f" + std::to_string(i));
  files.set_storage_items(paths);
  calls.accept = false;
  outside_drag(window(), OutsideDrag::over, {120, 20}, &files);
  outside_drag(window(), OutsideDrag::drop, {120, 20}, &files);
  EXPECT_TRUE(calls.dropped.empty());
  // The refused hover and the refused drop together give one leave, not two.
  EXPECT_EQ(calls.leaves, 1);
  calls.accept = true;
  // As a program drops them on the window.
  orv_ui::test_control::inject_outside_drop(window(), {120, 20}, std::make_shared<orv_ui::DataPackage>(files));
  settle();
  ASSERT_EQ(calls.dropped.size(), 1u);
  EXPECT_THAT(calls.own, ::testing::ElementsAre(false));
  auto read = read_payload(calls.dropped[0]);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  std::string lines((*read)[0].data.begin(), (*read)[0].data.end());
  // Of the 40 paths, 32 arrive, one per line; the rest are left out and the drop still succeeds.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 32);
  EXPECT_TRUE(lines.starts_with("file:///tmp/f0\r\n"));
  EXPECT_EQ(calls.accepted_types.back(), "text/uri-list\n");
}

// A drop ends the hover of the target the drag was last over, also when
// it lands on another target.
TEST_F(DragDrop, AnOutsideDropEndsTheHoverOfTheTargetLastPassed) {
  ElementHandle* other = keep(add(Kind::canvas, root, 200, 0, 50, 50));
  orv_xaml_drop_target(other, accept, take, leave);
  settle();
  orv_ui::DataPackage text;
  text.set_text("Lisbon");
  outside_drag(window(), OutsideDrag::over, {120, 20}, &text);
  outside_drag(window(), OutsideDrag::drop, {220, 20}, &text);
  EXPECT_EQ(calls.dropped.size(), 1u);
  // The other element took the drop without having been hovered, so it hears no leave.
  EXPECT_THAT(calls.left, ::testing::ElementsAre(target));
  // Dropped where it last moved, the target hears both.
  calls = {};
  outside_drag(window(), OutsideDrag::over, {220, 20}, &text);
  outside_drag(window(), OutsideDrag::drop, {220, 20}, &text);
  EXPECT_EQ(calls.dropped.size(), 1u);
  EXPECT_THAT(calls.left, ::testing::ElementsAre(other));
}

// A drop from another program that the target accepts but that holds
// nothing it can be given still ends the hover there, once, also when the
// drag never moved over the window first (as dropped files arrive).
TEST_F(DragDrop, AnOutsideDropWithNothingReadableStillEndsTheHover) {
  // Three ways to have nothing to give: an empty package, one holding only a format that is not
  // passed on, and a text one byte past the limit.
  orv_ui::DataPackage nothing, unnamed, too_long;
  unnamed.set_data("Rich Text Format", {'x'});
  too_long.set_text(std::string(kMaxTransferBytes + 1, 'x'));
  for (const orv_ui::DataPackage* package : {&nothing, &unnamed, &too_long}) {
    calls.leaves = 0;
    outside_drag(window(), OutsideDrag::drop, {120, 20}, package);
    EXPECT_TRUE(calls.dropped.empty());
    EXPECT_EQ(calls.leaves, 1);
    outside_drag(window(), OutsideDrag::over, {120, 20}, package);
    outside_drag(window(), OutsideDrag::drop, {120, 20}, package);
    // The count goes from 1 to 2: the hover and the drop after it add a single leave between them.
    EXPECT_EQ(calls.leaves, 2);
  }
}

// A block past the limit is not read: the drop goes on without it.
TEST(OutsideDrop, ATextPastTheLimitIsLeftOutAndTheFilesStillCome) {
  orv_ui::DataPackage outside;
  outside.set_storage_items({"/tmp/a"});
  outside.set_text(std::string(kMaxTransferBytes + 1, 'x'));
  auto read = read_payload(read_outside_data(outside));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].name, "text/uri-list");
}

// Dropped text arrives as the platform converts it: UTF-8, what is not UTF-8
// as replacement characters, up to the first NUL.
TEST(OutsideDrop, DroppedTextIsUtf8UpToItsFirstNul) {
  // A cut-off sequence, caf and a lone C3, gives one replacement character. The overlong C0 AF and
  // the surrogate ED A0 80 give one for each byte, five in all. The last case passes its length of
  // 4, since the literal would otherwise end at its NUL; the b after the NUL is dropped.
  const struct {
    std::string given, read;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xC3", "caf\uFFFD"},
      {"\xC0\xAF\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {std::string("a\xFF\0b", 4), "a\uFFFD"},
  };
  for (const auto& c : cases) {
    orv_ui::DataPackage outside;
    outside.set_text(c.given);
    auto read = read_payload(read_outside_data(outside));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].name, "text/plain");
    EXPECT_EQ(std::string((*read)[0].data.begin(), (*read)[0].data.end()), c.read);
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
