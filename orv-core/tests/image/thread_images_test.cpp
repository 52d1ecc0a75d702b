#include "orv/core/image/thread_images.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/core/image/image_futures.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::image {
namespace {

// A 3 × 2 PNG's signature and header: all the fake reads.
const Bytes kPngHeader = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                          'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};

TEST(ThreadImages, DecodeThroughTheInstalledTreeAndItsPump) {
  orv_core::testing::on_fresh_thread([] {
    orv_core::testing::InstalledTree t;
    int wakes = 0;
    orv_async::Waker waker([&] { ++wakes; });
    auto future = decode_image(thread_images(), std::make_shared<const Bytes>(kPngHeader));
    auto poll = future.poll(waker);
    if (poll.is_pending()) {
      shell::pump_events();
      EXPECT_EQ(wakes, 1);
      poll = future.poll(waker);
    }
    ASSERT_TRUE(poll.is_ready());
    ASSERT_TRUE(poll.value().has_value());
    EXPECT_EQ(poll.value()->id(), 1u);
    EXPECT_EQ(poll.value()->info().pixel_width, 3u);
    poll = orv_async::pending;  // the last reference
    EXPECT_EQ(t.fake->calls_of("release_image(1)").size(), 1u);
  });
}


TEST(ThreadImages, ExportAndPdfResultsCompleteTheirWaitersAndStrayOnesAreDropped) {
  orv_core::testing::on_fresh_thread([] {
    orv_core::testing::InstalledTree t;
    std::shared_ptr<ImageState> images = thread_images();
    auto exported = std::make_shared<CompletionSlot<Bytes, ImageError>>();
    int wakes = 0;
    exported->waker = orv_async::Waker([&] { ++wakes; });
    EXPECT_FALSE(images->insert_pending_export(5, {exported, nullptr}));
    std::optional<std::expected<Bytes, RenderError>> pdf;
    images->insert_pending_pdf(6, {nullptr, [&](std::expected<Bytes, RenderError> r) { pdf = std::move(r); }});

    auto queue = [](std::uint8_t kind, tree::AnyValue payload) {
      BackendEvent event;
      event.kind = kind;
      event.payload = std::move(payload);
      shell::queue_backend_event(std::move(event));
    };
    queue(40, tree::AnyValue::of(std::pair{std::uint64_t{9}, Bytes{7}}));  // nobody asked
    queue(40, tree::AnyValue::of(std::pair{std::uint64_t{5}, Bytes{1, 2}}));
    queue(42, tree::AnyValue::of(std::pair{std::uint64_t{6}, RenderError::empty()}));
    queue(40, tree::AnyValue::of(std::pair{std::uint64_t{5}, Bytes{3}}));  // answered already
    shell::pump_events();

    ASSERT_TRUE(exported->value.has_value());
    EXPECT_EQ(*exported->value, (std::expected<Bytes, ImageError>(Bytes{1, 2})));
    EXPECT_EQ(wakes, 1);
    ASSERT_TRUE(pdf.has_value());
    EXPECT_FALSE(pdf->has_value());
    EXPECT_FALSE(images->insert_pending_export(5, {exported, nullptr})) << "the entry left its table";
  });
}

// An image kept past its thread's end asks nothing of the host that went
// with that thread, least of all another thread's tree.
TEST(ThreadImages, AStateThatOutlivesItsThreadReleasesNothing) {
  std::shared_ptr<ImageState> kept;
  orv_core::testing::on_fresh_thread([&] { kept = thread_images(); });
  orv_core::testing::on_fresh_thread([&] {
    orv_core::testing::InstalledTree t;
    kept->release_image(7);
    kept->drain_image_releases();
    EXPECT_TRUE(t.fake->calls_of("release_image").empty());
    EXPECT_FALSE(kept->canvas_support_cached().bitmap);
  });
}

}  // namespace
}  // namespace orv_core::image
