#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <type_traits>

#include <orv/spec/image/image_error.hpp>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv::testing {
namespace {

TEST(FakeBackend, DumpShowsTheViewTree) {
  FakeBackend fake;
  NativeHandle root = fake.make_root_view();
  NativeHandle stack = fake.create_view("orv.container", {}, 7);
  NativeHandle a = fake.create_view("orv.button", {}, 8);
  NativeHandle b = fake.create_view("orv.label", {}, 9);
  fake.attach_native(root, stack, 0);
  fake.attach_native(stack, b, 0);
  // Index 0 puts the button in front of the label attached before it, so the dump lists #3 above
  // #4. The numbers follow creation, not position.
  fake.attach_native(stack, a, 0);
  EXPECT_EQ(fake.dump(root), "window#1\n  orv.container#2\n    orv.button#3\n    orv.label#4\n");
  fake.detach_native(stack, a);
  EXPECT_EQ(fake.dump(root), "window#1\n  orv.container#2\n    orv.label#4\n");
  // Detaching does not dispose: the view's record can still be read.
  EXPECT_EQ(fake.view(a).context_word, 8u);
}

TEST(FakeBackend, RefusesWhatANativeLayerWould) {
  FakeBackend fake;
  NativeHandle root = fake.make_root_view();
  NativeHandle child = fake.create_view("orv.button", {}, 1);
  fake.attach_native(root, child, 0);
  // The macro passes only if the statement raises exactly one non-fatal failure whose message
  // contains the given text, so the misuse is reported without failing this test.
  EXPECT_NONFATAL_FAILURE(fake.attach_native(root, child, 0), "already has parent");
  NativeHandle loose = fake.create_view("orv.button", {}, 2);
  EXPECT_NONFATAL_FAILURE(fake.detach_native(root, loose), "is not a child");
  fake.dispose_view(loose);
  EXPECT_NONFATAL_FAILURE(fake.set_visible(loose, false), "was disposed");
}

TEST(FakeBackend, PostsRunInOrderAndDelayedPostsOnVirtualTime) {
  FakeBackend fake;
  std::vector<std::string> ran;
  fake.post_delayed(30, [&] { ran.push_back("late"); });
  fake.post_delayed(10, [&] {
    ran.push_back("soon");
    fake.post_main([&] { ran.push_back("after soon"); });
  });
  std::thread other([&] { fake.post_main([&] { ran.push_back("from a thread"); }); });
  // Joining before the next post fixes the order of the two posts; otherwise the expected list
  // would depend on scheduling.
  other.join();
  fake.post_main([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty()) << "posting never runs the call";
  // Two, because the clock is still at 0 and neither delayed post is due.
  EXPECT_EQ(fake.run_posted(), 2u);
  // Reaching 10 ms runs "soon", and the work it posts runs within the same advance.
  fake.advance_ms(10);
  EXPECT_EQ(ran, (std::vector<std::string>{"from a thread", "second", "soon", "after soon"}));
  // The delay counts from the current virtual time: 10 + 5 = 15 ms.
  fake.post_delayed(5, [&] { fake.quit(); });
  EXPECT_EQ(fake.run_until_quit(), 0);
  EXPECT_EQ(fake.now_ms(), 15u) << "the quit at 15 ms comes before the post at 30 ms";
  // Still four entries: "late" was due at 30 ms and has not run.
  EXPECT_EQ(ran.size(), 4u);
}

TEST(FakeBackend, FramesFireOnceUnlessCancelled) {
  FakeBackend fake;
  NativeHandle view = fake.create_view("orv.canvas", {}, 1);
  std::vector<double> times;
  auto kept = fake.request_frame(view, [&](double t) { times.push_back(t); });
  // Records the negated time, so a cancelled request that fired anyway would show up as -0.5.
  auto dropped = fake.request_frame(view, [&](double t) { times.push_back(-t); });
  dropped.cancel();
  EXPECT_EQ(fake.fire_frames(0.5), 1u);
  // Firing used up the kept request; a view that wants another frame has to ask again.
  EXPECT_EQ(fake.fire_frames(0.6), 0u);
  EXPECT_EQ(times, (std::vector<double>{0.5}));
}

// The thread's frame clock outlives the backends of the tests on it: a
// request it cancels once its backend is gone touches nothing.
TEST(FakeBackend, AFrameRequestCancelledAfterItsBackendIsGoneDoesNothing) {
  auto fake = std::make_unique<FakeBackend>();
  NativeHandle view = fake->create_view("orv.canvas", {}, 1);
  auto request = fake->request_frame(view, [](double) {});
  fake.reset();
  request.cancel();
}
// A frame request holds its backend by address and lifetime token, which
// neither a copy nor a move may take along.
static_assert(!std::is_copy_constructible_v<FakeBackend> && !std::is_copy_assignable_v<FakeBackend>);
static_assert(!std::is_move_constructible_v<FakeBackend> && !std::is_move_assignable_v<FakeBackend>);

TEST(FakeBackend, ImageOperationsQueueTheirResultsAsEvents) {
  FakeBackend fake;
  // The 24 bytes of a PNG signature and IHDR chunk: 3 × 2 pixels.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                   'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
  fake.image_decode(1, 10, png);
  // Three bytes that are no image: the failure arrives as an ImageError event, in its place in the
  // queue.
  fake.image_decode(2, 11, {1, 2, 3});
  fake.render_drawing(3, 12, {}, 10.2, 5, 2);
  ASSERT_TRUE(fake.events_pending());
  auto events = fake.take_events();
  // Fatal on a mismatch, since the lines below index the events.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, 39);
  auto decoded = events[0].payload.get_if<std::pair<std::uint64_t, orv_core::ImageInfo>>();
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->second, (orv_core::ImageInfo{3, 2, 1.0, 0, true}));
  EXPECT_TRUE((events[1].payload.is<std::pair<std::uint64_t, orv_spec::ImageError>>()));
  auto rendered = events[2].payload.get_if<std::pair<std::uint64_t, orv_core::ImageInfo>>();
  ASSERT_TRUE(rendered);
  // Pixel sizes are scaled and rounded up: 10.2 × 2 = 20.4 gives 21, and 5 × 2 gives 10.
  EXPECT_EQ(rendered->second, (orv_core::ImageInfo{21, 10, 2, 255, true}));
  // The failed decode left no image record behind.
  EXPECT_FALSE(fake.image_record(11));
  EXPECT_FALSE(fake.events_pending());
}

TEST(FakeBackend, NativeEventsGoThroughTheSinkOnceOneIsSet) {
  FakeBackend fake;
  NativeHandle button = fake.create_view("orv.button", {}, 42);
  fake.report_native_event(button, {2, orv_core::AnyValue::of(std::uint8_t{1})});
  auto queued = fake.take_events();
  ASSERT_EQ(queued.size(), 1u);
  // The event carries the context word the view was created with, not its handle.
  EXPECT_EQ(queued[0].node_word, 42u);
  EXPECT_EQ(queued[0].kind, 2);

  std::vector<std::string> seen;
  fake.set_event_sink([&](std::uint64_t node, orv_core::tree::NativeEvent event, std::uint64_t extra) {
    seen.push_back(std::to_string(node) + " " + std::to_string(event.kind) + " " + std::to_string(extra));
    fake.set_event_sink({});  // a sink may replace itself while it runs
  });
  fake.report_native_event(button, {3, {}}, 9);
  fake.report_native_event(button, {4, {}});
  // Only the first report reached the sink, which removed itself while handling it.
  EXPECT_EQ(seen, std::vector<std::string>{"42 3 9"});
  EXPECT_EQ(fake.take_events().size(), 1u) << "without a sink the event is queued again";
}

}  // namespace
}  // namespace orv::testing
