// Images decoded on UI-thread tasks and shown by image pieces through their
// keys, over the real shim, kept in step with a plain model while the
// application requests pictures for its elements (from outside the event
// pump, where a decode answers at once, or from a handler inside it, where
// the answer waits for the pump), requests again before an answer came,
// shares one image between elements, hands an element encoded bytes
// instead of a key, drops its images, removes elements and builds them
// again, and asks for bytes that do not decode. After every
// settled turn: each element shows the picture the model says (a late
// answer never shows on an element that asked for another picture since),
// the backend's registry holds exactly the images the application still
// holds, each under its own picture, and every request was answered or
// dropped.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "image_registry.hpp"
#include "orv/core/image/image.hpp"
#include "orv/core/image/image_futures.hpp"
#include "orv/core/image/thread_images.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/image_decode.hpp"
#include "orv/ui/png.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace image = orv_core::image;
using orv_core::tree::NodeId;
using orv_pieces::leaves::ImagePiece;
using orv_pieces::leaves::ImageSource;
using orv_core::tree::ImageRef;
using orv_core::tree::ImageUpdate;
using orv_reactive::Signal;
using Bytes = std::vector<std::uint8_t>;
using orv_toolkit_xaml_sys::shim::orv_xaml_image_registry;

// A kind no backend raises: its handler runs the batch inside the pump.
constexpr std::uint8_t kRunInPump = 250;

constexpr std::size_t kElements = 3;
// Premultiplied BGRA of each picture; the last picture's bytes do not decode.
constexpr std::array<std::uint32_t, 4> kColours = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80404040};
constexpr std::size_t kPictures = kColours.size() + 1;

std::shared_ptr<const Bytes> picture_bytes(std::size_t picture) {
  if (picture == kColours.size()) return std::make_shared<const Bytes>(Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
  orv_ui::Bitmap bitmap = orv_ui::Bitmap::blank(int(picture) + 2, 3);
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
    for (int c = 0; c < 4; ++c) bitmap.pixels[i + c] = std::uint8_t(kColours[picture] >> (8 * c));
  return std::make_shared<const Bytes>(orv_ui::encode_png(bitmap).value());
}

// The first pixel of a picture, or nothing for none.
std::optional<std::uint32_t> first_pixel(const orv_ui::BitmapRef& picture) {
  if (!picture || picture->pixels.empty()) return std::nullopt;
  const std::uint8_t* p = picture->pixel(0, 0);
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::string shown_text(std::optional<std::uint32_t> colour) {
  return colour ? fmt::format("{:08x}", *colour) : std::string("nothing");
}

class RunInPump final : public orv_core::tree::NodeHandler {
 public:
  explicit RunInPump(std::function<void()>* batch) : batch_(batch) {}
  void handle(const orv_core::tree::NativeEvent& event) override {
    if (event.kind == kRunInPump && *batch_) (*batch_)();
  }

 private:
  std::function<void()>* batch_;
};

class ImageRequestsModel {
 public:
  explicit ImageRequestsModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (std::size_t p = 0; p < kPictures; ++p) bytes_[p] = picture_bytes(p);
    orv_core::shell::with_tree(
        [&](orv_core::tree::NodeOps& t) { t.add_handler(pipeline.root(), std::make_shared<RunInPump>(&batch_)); });
    for (std::size_t e = 0; e < kElements; ++e) {
      real_[e].source = Signal<ImageRef>::create(ImageRef(ImageUpdate::Registered{0}));
      build(e);
    }
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    for (Real& real : real_) cancel(real);
    real_ = {};
    pipeline.settle();
    EXPECT_TRUE(orv_xaml_image_registry().empty()) << "images left behind: " << done_;
  }

 private:
  // The application's side of one element.
  struct Real {
    Signal<ImageRef> source;  // what its piece shows
    NodeId node;
    std::uint64_t task = 0;  // the request still waiting, if any
    std::optional<image::Image> held;
  };
  // The model's.
  struct Element {
    bool present = true;
    std::optional<std::uint32_t> shown;
    // The signal's: a key, or the bytes of a picture.
    std::uint64_t key = 0;
    std::optional<std::size_t> bytes;
    std::optional<std::uint64_t> held;  // the image it holds
    // The request still waiting: its picture and the image id it takes.
    std::optional<std::pair<std::size_t, std::uint64_t>> waiting;
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) { done_ += what + "; "; }

  void build(std::size_t e) {
    ImagePiece piece;
    piece.source = ImageSource::computed([source = real_[e].source] { return source.get(); });
    real_[e].node = pipeline_->build(std::move(piece));
  }

  void cancel(Real& real) {
    if (real.task != 0) orv_core::shell::cancel_task(std::exchange(real.task, 0));
  }

  // The application asks for a picture on a task: a request still waiting
  // is dropped, and the answer replaces the element's image.
  void request(std::size_t e, std::size_t picture) {
    cancel(real_[e]);
    auto future = std::make_shared<image::ImageDecodeFuture>(image::decode_image(image::thread_images(), bytes_[picture]));
    auto task_id = std::make_shared<std::uint64_t>(0);
    Real* real = &real_[e];
    const std::uint64_t spawned = orv_core::shell::spawn_task(
        [future, real, task_id](const orv_async::Waker& waker) -> orv_core::shell::TaskPoll {
          auto poll = future->poll(waker);
          if (poll.is_pending()) return orv_async::pending;
          if (real->task == *task_id) real->task = 0;
          auto answer = std::move(poll.value());
          if (answer) {
            real->held = std::move(*answer);
            real->source.set(ImageUpdate::Registered{real->held->id()});
          }
          return orv_core::shell::done;
        });
    *task_id = spawned;
    // Answered at once: the task is gone already.
    real_[e].task = orv_core::shell::task_exists(spawned) ? spawned : 0;

    Element& m = model_[e];
    m.waiting = std::pair{picture, next_image_++};
    if (!in_pump_) settle_waiting(e);
  }

  // The model's answer to the request still waiting.
  void settle_waiting(std::size_t e) {
    Element& m = model_[e];
    if (!m.waiting) return;
    const auto [picture, id] = *m.waiting;
    m.waiting.reset();
    if (picture == kColours.size()) return;  // not decodable: nothing changes
    colour_of_[id] = kColours[picture];
    m.held = id;
    m.key = id;
    m.bytes.reset();
    if (m.present) m.shown = kColours[picture];
  }

  void share(std::size_t from, std::size_t to) {
    if (!real_[from].held) return;
    cancel(real_[to]);
    real_[to].held = real_[from].held;
    real_[to].source.set(ImageUpdate::Registered{real_[from].held->id()});
    model_[to].waiting.reset();
    model_[to].held = model_[from].held;
    model_[to].key = *model_[from].held;
    model_[to].bytes.reset();
    changed_.insert(to);
  }

  // The element shows encoded bytes; the image it holds stays held.
  void show_bytes(std::size_t e, std::size_t picture) {
    cancel(real_[e]);
    real_[e].source.set(ImageUpdate::Bytes{bytes_[picture]});
    model_[e].waiting.reset();
    model_[e].bytes = picture;
    changed_.insert(e);
  }

  void release(std::size_t e) {
    real_[e].held.reset();
    model_[e].held.reset();
  }

  void remove(std::size_t e) {
    if (!model_[e].present) return;
    orv_core::shell::tree_remove(real_[e].node);
    model_[e].present = false;
    model_[e].shown.reset();
  }

  bool registered(std::uint64_t key) const {
    for (const Element& m : model_)
      if (m.held == key) return true;
    return false;
  }

  // What a source shows: decodable bytes, or a key whose image some
  // element still holds; otherwise nothing new.
  std::optional<std::uint32_t> picture_of(const Element& m) const {
    if (m.bytes) return *m.bytes < kColours.size() ? std::optional(kColours[*m.bytes]) : std::nullopt;
    return registered(m.key) ? std::optional(colour_of_.at(m.key)) : std::nullopt;
  }

  // A changed source shows once the effects ran; one that shows nothing
  // leaves the picture as it was.
  void apply_changed() {
    for (std::size_t e : changed_)
      if (model_[e].present)
        if (const auto picture = picture_of(model_[e])) model_[e].shown = picture;
    changed_.clear();
  }

  void act() {
    const std::size_t e = pick(kElements);
    switch (pick(9)) {
      case 0: case 1: case 2: {
        const std::size_t picture = pick(kPictures);
        note(fmt::format("request {} {}", e, picture));
        request(e, picture);
        return;
      }
      case 3:
        note(fmt::format("request {} twice", e));
        request(e, pick(kPictures));
        request(e, pick(kPictures));
        return;
      case 4: {
        const std::size_t to = pick(kElements);
        if (to == e) return;
        note(fmt::format("share {} {}", e, to));
        share(e, to);
        return;
      }
      case 5:
        note(fmt::format("release {}", e));
        release(e);
        return;
      case 6: {
        const std::size_t picture = pick(kPictures);
        note(fmt::format("bytes {} {}", e, picture));
        show_bytes(e, picture);
        return;
      }
      case 7:
        note(fmt::format("remove {}", e));
        remove(e);
        return;
      default:
        if (model_[e].present || in_pump_) return;
        note(fmt::format("build {}", e));
        build(e);
        model_[e].present = true;
        model_[e].shown = picture_of(model_[e]);
        return;
    }
  }

  void step() {
    const std::size_t count = 1 + pick(4);
    if (pick(2) == 0) {
      note("now:");
      for (std::size_t i = 0; i < count; ++i) {
        act();
        // Outside a batch, a key set shows before the next change.
        orv_reactive::Runtime::current().drain();
        apply_changed();
      }
      return;
    }
    note("in the pump:");
    batch_ = [this, count] {
      in_pump_ = true;
      for (std::size_t i = 0; i < count; ++i) act();
      in_pump_ = false;
    };
    orv_core::shell::send_node_event(pipeline_->root().to_word(), orv_core::tree::NativeEvent{kRunInPump, {}});
    batch_ = nullptr;
    // The batch's key changes show at its end; the answers come after.
    apply_changed();
    for (std::size_t e = 0; e < kElements; ++e) settle_waiting(e);
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{} after {}", when, done_));
    std::set<std::uint64_t> held, expected_held;
    for (std::size_t e = 0; e < kElements; ++e) {
      const Real& real = real_[e];
      const Element& m = model_[e];
      EXPECT_EQ(real.task, 0u) << "element " << e << " still waits";
      EXPECT_EQ(real.held ? std::optional(real.held->id()) : std::nullopt, m.held) << "element " << e;
      if (real.held) held.insert(real.held->id());
      if (m.held) expected_held.insert(*m.held);
      if (!m.present) continue;
      orv_ui::Element* canvas = pipeline_->element(real.node);
      ASSERT_NE(canvas, nullptr) << "element " << e;
      ASSERT_EQ(canvas->children().size(), 1u) << "element " << e;
      const auto source = canvas->children()[0]->get(orv_ui::Prop::source);
      const auto* picture = std::get_if<orv_ui::BitmapRef>(&source);
      EXPECT_EQ(shown_text(first_pixel(picture ? *picture : nullptr)), shown_text(m.shown)) << "element " << e;
    }
    EXPECT_EQ(held, expected_held);
    std::set<std::uint64_t> keys;
    for (const auto& [key, registeredImage] : orv_xaml_image_registry()) {
      keys.insert(key);
      const auto decoded = orv_ui::decode_image(registeredImage.bytes);
      ASSERT_TRUE(decoded.has_value()) << "image " << key;
      EXPECT_EQ(shown_text(first_pixel(std::make_shared<const orv_ui::Bitmap>(*decoded))),
                shown_text(colour_of_.count(key) ? std::optional(colour_of_.at(key)) : std::nullopt))
          << "image " << key;
    }
    EXPECT_EQ(keys, expected_held) << "the registry holds exactly the images held";
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  std::array<std::shared_ptr<const Bytes>, kPictures> bytes_;
  std::array<Real, kElements> real_;
  std::array<Element, kElements> model_;
  std::map<std::uint64_t, std::uint32_t> colour_of_;
  std::set<std::size_t> changed_;
  std::uint64_t next_image_ = 1;
  std::function<void()> batch_;
  bool in_pump_ = false;
  std::string done_;
};

TEST(ImageRequestsModel, ElementsShowTheirLatestPictureAndTheRegistryHoldsWhatIsHeld) {
  for_each_model_seed(30, [](std::uint64_t seed) { ImageRequestsModel(seed).run(40); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
