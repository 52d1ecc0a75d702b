// Animated property changes, from the tree's nodes and their animations
// through this backend onto the real shim's storyboards on the virtual
// clock, kept in step with a plain model: boxes in a column change their
// opacity, their transform (translation, scale, rotation) and their
// background colour, at once or animated by their own animation or the
// column's, with every kind of curve and durations zero, tiny, huge,
// negative or not a number; a change comes again in the same turn or
// mid-flight, boxes are hidden, shown, added and removed while animating,
// and time passes by random steps. After every settled turn each value
// shows what the model's sampled curve gives for the last frame (a
// retarget goes on from what showed), exactly the target once its
// animation ended, never not-a-number; and once every animation ended, or
// went with its box, nothing keeps the frames coming.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "animations.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/geometry/transform.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace tree = orv_core::tree;
using orv_core::tree::NodeId;
using orv_spec::CurveKind;
using orv_ui::Prop;
using CompositeTransform = orv_toolkit_xaml_sys::shim::CompositeTransform;

template <class F>
auto on_tree(F f) {
  return orv_core::shell::backend_call([&](tree::NodeOps& t) { return f(t); });
}

// The eased progress of the curve as the spec layer defines it, written out
// plainly.
double curve(const orv_spec::Animation& a, double elapsed, double duration) {
  if (a.curve == CurveKind::Spring) {
    const double p = a.spring_period, z = std::max(a.spring_damping, 0.0);
    if (!(elapsed > 0)) return 0;
    if (!(p > 0)) return 1;
    const double w = 2 * std::numbers::pi / p;
    if (std::fabs(z - 1) < 0.001) return 1 - (1 + w * elapsed) * std::exp(-w * elapsed);
    if (z < 1) {
      const double wd = w * std::sqrt(1 - z * z);
      return 1 - std::exp(-z * w * elapsed) * (std::cos(wd * elapsed) + z * w / wd * std::sin(wd * elapsed));
    }
    const double s = std::sqrt(z * z - 1), r1 = -w * (z - s), r2 = -w * (z + s);
    return 1 - (r2 * std::exp(r1 * elapsed) - r1 * std::exp(r2 * elapsed)) / (r2 - r1);
  }
  double t = elapsed / duration;
  if (t < 0) t = 0;
  if (!(duration > 0) || t > 1) t = 1;
  switch (a.curve) {
    case CurveKind::EaseIn: return t * t;
    case CurveKind::EaseOut: return 1 - (1 - t) * (1 - t);
    case CurveKind::EaseInOut: return (3 - 2 * t) * t * t;
    default: return t;
  }
}

// One animated property as the model has it: a storyboard of linear key
// frames through the curve's samples, begun at `start_ms`, or a value at rest.
struct Track {
  std::vector<double> from, to;  // one entry per channel (a colour has four)
  double start_ms = 0;
  double duration_ms = 0;  // 0: at rest at `to`
  std::vector<double> samples;
  bool colour = false;
  bool decomposed = false;

  // The value of channel c at `ms` into the animation, between key frames.
  // A colour's key frames are whole channel values; `tie` settles a key
  // that falls on a half, where the backend's samples, equal to the last
  // bit or so, may round either way.
  double at(std::size_t c, double ms, double tie = 0) const {
    const double n = double(samples.size() - 1);
    const double x = std::clamp(ms / duration_ms, 0.0, 1.0) * n;
    const std::size_t i = std::min(std::size_t(x), samples.size() - 2);
    auto key = [&](std::size_t k) {
      const double s = colour ? std::clamp(samples[k], 0.0, 1.0) : samples[k];
      const double v = from[c] + (to[c] - from[c]) * s;
      return colour ? std::round(v + tie) : v;
    };
    return key(i) + (key(i + 1) - key(i)) * (x - double(i));
  }
  // What may show of channel c at `now`: the value at some frame of the
  // last one and a bit; every key frame inside that span counts, its half
  // rounded down and up.
  std::pair<double, double> range(std::size_t c, double now) const {
    const double hi = now - start_ms, lo = hi - 20;
    std::pair<double, double> r{at(c, hi), at(c, hi)};
    const auto take = [&](double ms) {
      for (double tie : {-1e-6, 0.0, 1e-6}) {
        const double v = at(c, ms, tie);
        r = {std::min(r.first, v), std::max(r.second, v)};
      }
    };
    take(lo);
    take(hi);
    const double n = double(samples.size() - 1);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      const double ms = double(k) / n * duration_ms;
      if (ms > lo && ms < hi) take(ms);
    }
    return r;
  }
  bool running(double now) const { return duration_ms > 0 && now - start_ms < duration_ms + 20; }
};

// The record the backend hands the shim, as the model reads it: whole
// milliseconds (none when not positive), one sample per 60th of a second.
std::optional<Track> storyboard_of(const orv_spec::Animation& a) {
  const double ms = a.duration;
  const double whole = !(ms > 0) ? 0 : std::min(ms, double(std::numeric_limits<std::int32_t>::max()));
  if (std::trunc(whole) <= 0) return std::nullopt;
  Track t;
  t.duration_ms = std::trunc(whole);
  const double n = std::clamp(std::ceil(ms * 60 / 1000), 1.0, double(orv_spec::kMaxSampleIntervals));
  for (double i = 0; i <= n; ++i) t.samples.push_back(i == n ? 1 : curve(a, i / n * ms / 1000, ms / 1000));
  return t;
}

constexpr std::array<double, 11> kDurations = {0, 0.4, 1.5, 16, 100, 250, 700, 3000, -50,
                                               std::numeric_limits<double>::quiet_NaN(), 1e13};
constexpr std::array<double, 7> kSteps = {0, 0, 1, 16, 17, 120, 900};

class AnimationModel {
 public:
  explicit AnimationModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    column_ = pipeline.build(orv_pieces::containers::StackPiece{});
    for (int i = 0; i < 3; ++i) add_box();
    pipeline.settle();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    // Every value set at once: nothing animates any more.
    for (Box& box : boxes_) {
      on_tree([&](tree::NodeOps& t) { t.set_node_animation(box.node, std::nullopt); });
      box.animation.reset();
    }
    on_tree([&](tree::NodeOps& t) { t.set_node_animation(column_, std::nullopt); });
    column_animation_.reset();
    for (Box& box : boxes_) {
      set_opacity(box);
      set_transform(box);
      set_colour(box);
    }
    pipeline.settle();
    // A frame still moving over a long animation ends with its box.
    for (Box& box : boxes_)
      if (now() < box.frame_until_ms + 20) {
        orv_core::shell::tree_remove(box.node);
        box.node = NodeId();
      }
    std::erase_if(boxes_, [](const Box& box) { return box.node == NodeId(); });
    pipeline.settle();
    note_moves();
    check("at rest");
    // Unless the column itself is still on its way over a long animation.
    if (now() >= column_until_ms_ + 20) { EXPECT_FALSE(shim::loop().wants_frames()) << log_; }
  }

 private:
  struct Box {
    NodeId node;
    std::optional<orv_spec::Animation> animation;
    Track opacity, transform, colour;
    std::optional<orv_core::layout::Rect> frame;  // as last sent
    double frame_until_ms = 0;                    // when moving it ends
    bool visible = true;
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
  double now() const { return double(shim::loop().clock().now_ns()) / 1e6; }

  std::optional<orv_spec::Animation> random_animation() {
    if (pick(4) == 0) return std::nullopt;
    orv_spec::Animation a;
    a.curve = CurveKind(pick(5));
    a.spring_period = std::array{0.2, 0.5, 1.0}[pick(3)];
    a.spring_damping = std::array{0.3, 1.0, 2.5}[pick(3)];
    a.duration = kDurations[pick(kDurations.size())];
    return a;
  }
  std::optional<orv_spec::Animation> effective(const Box& box) const {
    return box.animation ? box.animation : column_animation_;
  }

  void add_box() {
    Box box;
    box.opacity = {{1}, {1}};
    box.transform = {{0, 0, 1, 1, 0}, {0, 0, 1, 1, 0}};
    box.colour = {{255, 10, 20, 30}, {255, 10, 20, 30}};
    box.colour.colour = true;
    box.transform.decomposed = true;
    on_tree([&](tree::NodeOps& t) {
      tree::ContainerProps props;
      props.paint = orv_spec::Paint(colour_of(box.colour.to));
      box.node = t.create_node("orv.container", tree::AnyValue::of(props),
                               orv_core::layout::fixed_size_layout(80, 40), {}, true, false,
                               pipeline_->scope());
      t.append_child(column_, box.node);
    });
    note("box {} added", boxes_.size());
    boxes_.push_back(box);
  }

  static orv_geometry::Rgba colour_of(const std::vector<double>& argb) {
    // Half a step up, so packing (which truncates) gives each channel back.
    auto c = [](double v) { return (v + 0.5) / 255; };
    return {c(argb[1]), c(argb[2]), c(argb[3]), c(argb[0])};
  }

  // What shows now becomes where the change starts; the target is the
  // box's wish, reached over the effective animation or at once.
  void retarget(Track& track, const Box& box, std::vector<double> shown, std::vector<double> to) {
    track.from = std::move(shown);
    track.to = std::move(to);
    track.start_ms = now();
    const std::optional<orv_spec::Animation> a = effective(box);
    std::optional<Track> board = a ? storyboard_of(*a) : std::nullopt;
    track.duration_ms = board ? board->duration_ms : 0;
    track.samples = board ? board->samples : std::vector<double>{};
  }

  void set_opacity(Box& box, std::optional<double> value = std::nullopt) {
    const double to = value.value_or(box.opacity.to[0]);
    retarget(box.opacity, box, {element(box).get_double(Prop::opacity)}, {to});
    on_tree([&](tree::NodeOps& t) { t.set_opacity(box.node, to); });
  }
  void set_transform(Box& box, std::optional<std::vector<double>> value = std::nullopt) {
    const std::vector<double> to = value.value_or(box.transform.to);
    retarget(box.transform, box, transform_shown(box), to);
    const double s = to[2], r = to[4] * std::numbers::pi / 180;
    const orv_geometry::Transform m{s * std::cos(r), s * std::sin(r), -s * std::sin(r), s * std::cos(r), to[0], to[1]};
    on_tree([&](tree::NodeOps& t) { t.set_transform(box.node, m); });
  }
  void set_colour(Box& box, std::optional<std::vector<double>> value = std::nullopt) {
    const std::vector<double> to = value.value_or(box.colour.to);
    retarget(box.colour, box, colour_shown(box), to);
    orv_core::shell::tree_update_props(
        box.node, tree::AnyValue::of(tree::ContainerUpdate{tree::ContainerUpdate::Background{colour_of(to)}}));
  }

  orv_ui::Element& element(const Box& box) const { return *pipeline_->element(box.node); }
  std::vector<double> transform_shown(const Box& box) const {
    const CompositeTransform& t = orv_toolkit_xaml_sys::shim::composite_transform_of(element(box));
    std::vector<double> out;
    for (int p = 0; p < CompositeTransform::kPartCount; ++p) out.push_back(t.value(CompositeTransform::Part(p)));
    return out;
  }
  std::vector<double> colour_shown(const Box& box) const {
    for (const auto& child : element(box).children())
      if (child->kind() == orv_ui::Kind::rectangle) {
        const orv_ui::Color c = child->get_color(Prop::fill);
        return {double(c.a), double(c.r), double(c.g), double(c.b)};
      }
    return {};
  }

  void step() {
    const int changes = 1 + int(pick(3));
    for (int i = 0; i < changes && !boxes_.empty(); ++i) {
      change();
      pipeline_->settle();
      note_moves();
    }
    if (boxes_.empty()) {
      add_box();
      pipeline_->settle();
      note_moves();
    }
    const double ms = kSteps[pick(kSteps.size())];
    note("{} ms pass", ms);
    orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(std::int64_t(ms)));
  }

  // A layout that moved a box animates its frame as its changes do.
  void note_moves() {
    // The column (a view of its own) grows and shrinks with its boxes.
    const std::optional<orv_core::layout::Rect> column = on_tree([&](tree::NodeOps& t) { return t.frame(column_); });
    if (column != column_frame_) {
      column_frame_ = column;
      const std::optional<Track> board = column_animation_ ? storyboard_of(*column_animation_) : std::nullopt;
      column_until_ms_ = now() + (board ? board->duration_ms : 0);
    }
    for (Box& box : boxes_) {
      const std::optional<orv_core::layout::Rect> frame = on_tree([&](tree::NodeOps& t) { return t.frame(box.node); });
      if (frame == box.frame) continue;
      const std::optional<orv_spec::Animation> a = effective(box);
      note("  box {} moves {} -> {} showing {} with {}", &box - boxes_.data(), box.frame ? box.frame->y : -1,
           frame ? frame->y : -1, element(box).get_double(Prop::canvas_top), describe(a));
      box.frame = frame;
      const std::optional<Track> board = a ? storyboard_of(*a) : std::nullopt;
      box.frame_until_ms = now() + (board ? board->duration_ms : 0);
    }
  }

  void change() {
    const std::size_t b = pick(boxes_.size());
    Box& box = boxes_[b];
    switch (pick(9)) {
      case 0:
        box.animation = random_animation();
        note("box {} animation {}", b, describe(box.animation));
        on_tree([&](tree::NodeOps& t) { t.set_node_animation(box.node, box.animation); });
        break;
      case 1:
        column_animation_ = random_animation();
        note("column animation {}", describe(column_animation_));
        on_tree([&](tree::NodeOps& t) { t.set_node_animation(column_, column_animation_); });
        break;
      case 2:
      case 3: {
        const double to = std::round(uniform(0, 1) * 100) / 100;
        note("box {} opacity {}", b, to);
        set_opacity(box, to);
        break;
      }
      case 4: {
        const std::vector<double> to{std::round(uniform(-50, 50)), std::round(uniform(-50, 50)),
                                     std::round(uniform(0.5, 2) * 10) / 10, 0, std::round(uniform(-170, 170))};
        note("box {} transform {} {} {} {}", b, to[0], to[1], to[2], to[4]);
        std::vector<double> wish = to;
        wish[3] = wish[2];
        set_transform(box, wish);
        break;
      }
      case 5: {
        const std::vector<double> to{double(std::array{255, 128}[pick(2)]), double(pick(256)), double(pick(256)),
                                     double(pick(256))};
        note("box {} colour {} {} {} {}", b, to[0], to[1], to[2], to[3]);
        set_colour(box, to);
        break;
      }
      case 6:
        box.visible = !box.visible;
        note("box {} {}", b, box.visible ? "shown" : "hidden");
        on_tree([&](tree::NodeOps& t) { t.set_visible(box.node, box.visible); });
        break;
      case 7:
        note("box {} removed", b);
        orv_core::shell::tree_remove(box.node);
        boxes_.erase(boxes_.begin() + std::ptrdiff_t(b));
        break;
      default:
        if (boxes_.size() < 5) add_box();
        break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    const double at = now();
    bool running = at < column_until_ms_ + 20;
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
      const Box& box = boxes_[b];
      ASSERT_NE(pipeline_->element(box.node), nullptr) << log_;
      running |= compare(fmt::format("box {} opacity", b), box.opacity, {element(box).get_double(Prop::opacity)}, at);
      running |= compare(fmt::format("box {} transform", b), box.transform, transform_shown(box), at);
      running |= compare(fmt::format("box {} colour", b), box.colour, colour_shown(box), at);
      const orv_ui::Element& e = element(box);
      for (Prop p : {Prop::canvas_left, Prop::canvas_top, Prop::width, Prop::height})
        EXPECT_FALSE(std::isnan(e.get_double(p))) << "box " << b << log_;
      if (at < box.frame_until_ms + 20) {
        running = true;
      } else if (box.frame) {
        EXPECT_EQ(e.get_double(Prop::canvas_top), box.frame->y) << "box " << b << " visible " << box.visible << " frame until " << box.frame_until_ms << " now " << at << log_;
        EXPECT_EQ(e.get_double(Prop::height), box.frame->height) << "box " << b << log_;
      }
      if (::testing::Test::HasFailure()) return;
    }
    if (!running) { EXPECT_FALSE(shim::loop().wants_frames()) << log_; }
  }

  // Whether the track may still be running.
  bool compare(const std::string& what, const Track& track, const std::vector<double>& shown, double at) {
    EXPECT_EQ(shown.size(), track.to.size()) << what << log_;
    if (shown.size() != track.to.size()) return false;
    const bool running = track.running(at);
    for (std::size_t c = 0; c < shown.size(); ++c) {
      EXPECT_FALSE(std::isnan(shown[c])) << what << log_;
      if (!running) {
        // A transform reaches the shim taken apart from its matrix, to the
        // last bit or so; everything else arrives exactly.
        if (track.decomposed) EXPECT_NEAR(shown[c], track.to[c], 1e-9) << what << " channel " << c << log_;
        else EXPECT_EQ(shown[c], track.to[c]) << what << " channel " << c << log_;
        continue;
      }
      auto [lo, hi] = track.range(c, at);
      const double slack = track.colour ? 1 : 1e-6 * (1 + std::fabs(track.to[c] - track.from[c])) + 1e-9;
      EXPECT_GE(shown[c], lo - slack) << what << " channel " << c << " at " << at - track.start_ms << log_;
      EXPECT_LE(shown[c], hi + slack) << what << " channel " << c << " at " << at - track.start_ms << log_;
    }
    return running;
  }

  static std::string describe(const std::optional<orv_spec::Animation>& a) {
    if (!a) return "none";
    return fmt::format("curve {} over {} ms", int(a->curve), a->duration);
  }
  template <class... Args>
  void note(fmt::format_string<Args...> format, Args&&... args) {
    log_ += '\n';
    log_ += fmt::format(format, std::forward<Args>(args)...);
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  NodeId column_;
  std::optional<orv_spec::Animation> column_animation_;
  std::vector<Box> boxes_;
  std::optional<orv_core::layout::Rect> column_frame_;
  double column_until_ms_ = 0;
  std::string log_;
};

TEST(AnimationModel, ValuesFollowTheirSampledCurvesAndEndAtTheirTargets) {
  for_each_model_seed(30, [](std::uint64_t seed) { AnimationModel(seed).run(40); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
