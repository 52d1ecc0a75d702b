#include <gtest/gtest.h>

#include <fmt/format.h>
#include <orv/base/panic.hpp>

#include "orv/core/image/image_futures.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::image {
namespace {

// A 3 × 2 RGBA PNG, complete with its pixel data.
const Bytes kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9D,
    0x74, 0x66, 0x1A, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0xF0, 0x1F, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9B, 0x7E, 0x0B, 0xF5, 0x72, 0xB0,
    0xB9, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The shell's side in miniature: a tree slot that a test can mark in use,
// and a pump that delivers the backend's image events. `hold_events`
// keeps results queued, as when a request is made inside a running pump.
struct ImageFixture : ::testing::Test, ImageHost {
  ImageFixture() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    fake = backend.get();
    auto root = fake->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(backend), root, 800, 600);
    state = std::make_shared<ImageState>(this);
  }

  TreeSlot tree_slot() const override { return in_use ? TreeSlot::InUse : TreeSlot::Free; }
  void backend_call(const std::function<void(tree::NodeOps&)>& op) override {
    if (in_use) orv::panic("already borrowed: tree");
    op(*tree);
    if (!hold_events) pump();
  }
  void with_tree(const std::function<void(tree::NodeOps&)>& op) override { op(*tree); }
  void set_events_pending() override { events_flag = true; }

  void pump() {
    state->drain_image_releases();
    for (auto& event : fake->take_events()) state->deliver(event);
  }
  std::size_t releases_of(std::uint64_t id) const {
    return fake->calls_of(fmt::format("release_image({})", id)).size();
  }

  orv::testing::FakeBackend* fake = nullptr;
  std::unique_ptr<tree::Tree> tree;
  std::shared_ptr<ImageState> state;
  bool in_use = false;
  bool hold_events = false;
  bool events_flag = false;
  int wakes = 0;
  orv_async::Waker waker{[this] { ++wakes; }};
};

TEST_F(ImageFixture, RealPngDecodesAndIdsAreNotReused) {
  auto bytes = std::make_shared<const Bytes>(kPng);
  auto first = decode_image(state, bytes).poll(waker);
  ASSERT_TRUE(first.is_ready());
  ASSERT_TRUE(first.value().has_value());
  const Image& image = *first.value();
  EXPECT_EQ(image.id(), 1u);
  EXPECT_EQ(image.info(), (ImageInfo{3, 2, 1.0, 0, true}));

  auto second = decode_image(state, bytes).poll(waker);
  ASSERT_TRUE(second.is_ready() && second.value().has_value());
  EXPECT_EQ(second.value()->id(), 2u);
  EXPECT_EQ(state->next_request(), 3u);
}

TEST_F(ImageFixture, UndecodableBytesAndMissingSupportFail) {
  auto garbage = decode_image(state, std::make_shared<const Bytes>(Bytes{1, 2, 3})).poll(waker);
  ASSERT_TRUE(garbage.is_ready());
  EXPECT_EQ(orv_spec::message(garbage.value().error()), "the bytes are not a decodable image");

  fake->set_capability(Cap::ImageDecode, Support::Unsupported);
  auto before = state->next_request();
  auto unsupported = decode_image(state, std::make_shared<const Bytes>(kPng)).poll(waker);
  ASSERT_TRUE(unsupported.is_ready());
  EXPECT_EQ(orv_spec::message(unsupported.value().error()),
            "image support is unavailable on this backend");
  EXPECT_EQ(state->next_request(), before);
  EXPECT_EQ(state->next_image(), before);
}

TEST_F(ImageFixture, LastImageReferenceReleasesOnce) {
  {
    auto ready = decode_image(state, std::make_shared<const Bytes>(kPng)).poll(waker);
    Image copy = *ready.value();
    ready = orv_async::pending;
    EXPECT_EQ(releases_of(1), 0u);
  }
  EXPECT_EQ(releases_of(1), 1u);
}

TEST_F(ImageFixture, DroppingAPendingDecodeReleasesTheImageExactlyOnce) {
  hold_events = true;
  {
    auto future = decode_image(state, std::make_shared<const Bytes>(kPng));
    EXPECT_TRUE(future.poll(waker).is_pending());
  }
  EXPECT_EQ(releases_of(1), 0u);
  pump();  // the result arrives for an abandoned request
  EXPECT_EQ(releases_of(1), 1u);
  pump();
  EXPECT_EQ(releases_of(1), 1u);
  EXPECT_EQ(state->pending_count(), 0u);
}

TEST_F(ImageFixture, ResultArrivingUnpolledIsReleasedWhenTheOperationDrops) {
  hold_events = true;
  {
    auto future = decode_image(state, std::make_shared<const Bytes>(kPng));
    EXPECT_TRUE(future.poll(waker).is_pending());
    pump();
    EXPECT_EQ(wakes, 1);
  }
  EXPECT_EQ(releases_of(1), 1u);
}

TEST_F(ImageFixture, WokenTaskGetsTheImageOnItsNextPoll) {
  hold_events = true;
  auto future = decode_image(state, std::make_shared<const Bytes>(kPng));
  EXPECT_TRUE(future.poll(waker).is_pending());
  EXPECT_TRUE(future.poll(waker).is_pending());  // no second request
  EXPECT_EQ(fake->calls_of("image_decode").size(), 1u);
  pump();
  EXPECT_EQ(wakes, 1);
  auto ready = future.poll(waker);
  ASSERT_TRUE(ready.is_ready() && ready.value().has_value());
  EXPECT_EQ(ready.value()->id(), 1u);
}

TEST_F(ImageFixture, ReleaseInsideATreeOperationWaitsForThePump) {
  auto ready = decode_image(state, std::make_shared<const Bytes>(kPng)).poll(waker);
  in_use = true;
  ready = orv_async::pending;  // the last reference goes while the tree is busy
  EXPECT_EQ(releases_of(1), 0u);
  EXPECT_TRUE(events_flag);
  state->drain_image_releases();  // still busy: stays queued
  EXPECT_EQ(releases_of(1), 0u);
  in_use = false;
  state->drain_image_releases();
  EXPECT_EQ(releases_of(1), 1u);
}

TEST(BitmapPixels, SizesAndLimits) {
  struct Case {
    double width, height, scale;
    std::optional<orv_spec::PixelSize> pixels;
    const char* refusal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const char* empty = "the drawing has no size or the PDF has no pages";
  const Case cases[] = {
      {100, 50, 2, orv_spec::PixelSize{200, 100}, nullptr},
      {10.1, 10, 1.5, orv_spec::PixelSize{16, 15}, nullptr},
      {16384, 4096, 1, orv_spec::PixelSize{16384, 4096}, nullptr},
      {16384, 4097, 1, std::nullopt, "a 16384 \u00D7 4097 pixel bitmap is too large to render"},
      {16385, 1, 1, std::nullopt, "a 16385 \u00D7 1 pixel bitmap is too large to render"},
      {1e12, 1e12, 1, std::nullopt, "a 4294967295 \u00D7 4294967295 pixel bitmap is too large to render"},
      {0, 10, 1, std::nullopt, empty},
      {10, -1, 1, std::nullopt, empty},
      {10, 10, nan, std::nullopt, empty},
      {10, 10, inf, std::nullopt, empty},
  };
  for (const auto& c : cases) {
    auto pixels = bitmap_pixels(c.width, c.height, c.scale);
    if (c.pixels) {
      ASSERT_TRUE(pixels.has_value()) << c.width << "x" << c.height;
      EXPECT_EQ(*pixels, *c.pixels);
    } else {
      ASSERT_FALSE(pixels.has_value()) << c.width << "x" << c.height;
      EXPECT_EQ(pixels.error().message(), c.refusal);
    }
  }
}

TEST_F(ImageFixture, OversizeRenderFailsBeforeAnyRequest) {
  auto refused = render_bitmap(state, {}, 16384, 4097, 1).poll(waker);
  ASSERT_TRUE(refused.is_ready());
  EXPECT_EQ(refused.value().error().message(),
            "a 16384 \u00D7 4097 pixel bitmap is too large to render");
  EXPECT_TRUE(fake->calls_of("render_drawing").empty());
  EXPECT_EQ(state->next_request(), 1u);

  auto made = render_bitmap(state, {}, 100, 50, 2).poll(waker);
  ASSERT_TRUE(made.is_ready() && made.value().has_value());
  EXPECT_EQ(made.value()->info().pixel_width, 200u);
  EXPECT_EQ(made.value()->info().pixel_height, 100u);
}

TEST_F(ImageFixture, ResultForAnUnknownRequestIsIgnored) {
  state->on_image_decoded(77, ImageInfo{1, 1, 1.0, 0, true});
  EXPECT_TRUE(fake->calls_of("release_image").empty());
}

}  // namespace
}  // namespace orv_core::image
