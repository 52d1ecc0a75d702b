// The colour swatch, the time picker and the search field, which no piece
// builds, as native nodes through the tree and this backend onto the real
// shim with its renderers, kept in step with a plain model: the program
// writes colours inside, outside and at the ends of the channels' range,
// times off the minute and out of the day, and texts with and without a
// NUL; the user picks colours in the open flyout, picks times, and types
// into the search field, also in the turn the program writes its text.
// After every settled turn each control shows the value the model has, and
// the node heard each of the user's changes exactly once with its value
// (and the search field's text changes as the control raises them).

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/geometry/rgba.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/color.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless::value_pickers_model {
namespace {

namespace tree = orv_core::tree;
using orv_core::tree::AnyValue;
using orv_core::tree::NodeId;
using orv_ui::Color;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

constexpr std::int64_t kTicks = 10'000'000;

// What a node heard, one entry per event, as "name value".
using Heard = std::shared_ptr<std::vector<std::string>>;

struct NativeNode {
  std::string kind;
  AnyValue props;
  Heard heard;
  std::shared_ptr<NodeId> node;
  NodeId build(orv_pieces::BuildCtx ctx) && {
    *node = orv_pieces::build_native_node(ctx, kind, std::move(props));
    orv_pieces::bind_node_handler(*node, [heard = heard](const tree::NativeEvent& event) {
      if (const auto* text = event.payload_as<std::string>()) heard->push_back("text " + *text);
      if (const auto* custom = event.payload_as<tree::CustomEvent>())
        heard->push_back(fmt::format("{} {}|{}", custom->name, custom->value, custom->number));
    });
    return *node;
  }
};

std::uint8_t byte_of(double channel) {
  if (std::isnan(channel)) return 0;
  return std::uint8_t(std::lround(std::fmin(1.0, std::fmax(0.0, channel)) * 255));
}
Color color_of(const orv_geometry::Rgba& c) { return {byte_of(c.a), byte_of(c.r), byte_of(c.g), byte_of(c.b)}; }
std::string hex_of(Color c, bool alpha) {
  return alpha && c.a != 255 ? fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a)
                             : fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b);
}
std::string reported(Color c) {
  return fmt::format("colorpicker:value {} {} {} {}|0", c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

class ValuePickersModel {
 public:
  explicit ValuePickersModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline({&colorpicker_renderer, &timepicker_renderer, &searchfield_renderer});
    pipeline_ = &pipeline;
    alpha_flag_ = pick(2) == 0;
    tree::ColorProps colour{"Tint", 0.2, 0.4, 0.6, 0.5, alpha_flag_};
    color_ = color_of({0.2, 0.4, 0.6, 0.5});
    hex_alpha_ = alpha_flag_;
    tree::TimeProps time{true, 10, 15, 40};
    time_ = 10 * 3600 + 15 * 60 + 40;
    tree::SearchProps search{"Find a city", "Ly"};
    text_ = "Ly";
    orv_pieces::containers::StackPiece stack;
    stack.spacing = 8;
    stack.items = orv_pieces::containers::children(
        NativeNode{"orv.piece.colorpicker", AnyValue::of(colour), color_heard_, color_node_},
        NativeNode{"orv.piece.timepicker", AnyValue::of(time), time_heard_, time_node_},
        NativeNode{"orv.piece.searchfield", AnyValue::of(search), search_heard_, search_node_});
    pipeline.build(std::move(stack));
    button_ = pipeline.element(*color_node_);
    time_picker_ = pipeline.element(*time_node_);
    search_box_ = pipeline.element(*search_node_);
    ASSERT_TRUE(button_ && button_->kind() == Kind::button);
    ASSERT_TRUE(time_picker_ && time_picker_->kind() == Kind::time_picker);
    ASSERT_TRUE(search_box_ && search_box_->kind() == Kind::auto_suggest_box);
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    pipeline_ = nullptr;
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  void send(NodeId node, AnyValue update) {
    orv_pieces::inputs::send_input_update(node, std::move(update));
  }

  // The colour picker in the open flyout, opened by a click on the swatch.
  orv_ui::Element* open_picker() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (orv_ui::Element* popup : pipeline_->window().open_popups()) {
        const auto find = [](const auto& self, orv_ui::Element& at) -> orv_ui::Element* {
          if (at.kind() == Kind::color_picker) return &at;
          for (const auto& child : at.children())
            if (orv_ui::Element* found = self(self, *child)) return found;
          return nullptr;
        };
        if (orv_ui::Element* found = find(find, *popup)) return found;
      }
      pipeline_->pass_time();
      pipeline_->tap(*button_);
      pipeline_->settle();
    }
    return nullptr;
  }

  void program_colour() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double channels[] = {0, 1, 0.5, 0.25, 1 / 255.0, 254.5 / 255, -0.5, 1.5, nan, 0.2, 0.6};
    const auto any = [&] { return channels[pick(std::size(channels))]; };
    const orv_geometry::Rgba c{any(), any(), any(), pick(3) == 0 ? 1.0 : any()};
    send(*color_node_, AnyValue::of(c));
    const Color bytes = color_of(c);
    if (bytes == color_) return;  // the colour it shows: nothing repainted
    color_ = bytes;
    hex_alpha_ = true;
  }

  void user_colour() {
    orv_ui::Element* picker = open_picker();
    ASSERT_NE(picker, nullptr) << "the flyout opens on a click";
    const std::uint8_t bytes[] = {0, 1, 127, 128, 254, 255, 51, 204};
    const auto any = [&] { return bytes[pick(std::size(bytes))]; };
    const Color c{pick(2) ? std::uint8_t(255) : any(), any(), any(), any()};
    picker->set(Prop::color, c);
    pipeline_->settle();
    if (c == color_) return;
    color_ = c;
    hex_alpha_ = alpha_flag_;
    color_expected_.push_back(reported(c));
  }

  void program_time() {
    struct Clock {
      std::uint8_t h, m, s;
    };
    const Clock clocks[] = {{10, 15, 0}, {10, 15, 59}, {10, 16, 0}, {0, 0, 0},   {23, 59, 59}, {12, 0, 0},
                            {24, 0, 0},  {9, 7, 33},   {25, 61, 61}, {255, 255, 255}, {13, 45, 0}, {0, 1, 0}};
    const Clock c = clocks[pick(std::size(clocks))];
    const std::int64_t seconds = std::int64_t{c.h} * 3600 + c.m * 60 + c.s;
    send(*time_node_, AnyValue::of(tree::TimeChange{tree::TimeChange::Value{c.h, c.m, c.s}}));
    // Compared by the whole minute; a change of seconds alone stays unshown.
    if (time_ / 60 != seconds / 60) time_ = seconds;
  }

  void user_time() {
    const std::int64_t increments[] = {1, 5, 15, 30};
    const std::int64_t inc = increments[pick(std::size(increments))];
    const std::int64_t seconds = std::int64_t(pick(24)) * 3600 + std::int64_t(pick(60 / inc)) * inc * 60;
    if (seconds * kTicks == time_picker_->get_int(Prop::time)) return;
    time_picker_->set(Prop::time, seconds * kTicks);
    pipeline_->settle();
    time_ = seconds;
    time_expected_.push_back(fmt::format("timepicker:value |{}", seconds));
  }

  void program_text() {
    const std::string texts[] = {"", "Lyon", "Ly", "Lisboa", std::string("Li\0on", 5), "Zürich", text_};
    const std::string t = texts[pick(std::size(texts))];
    const std::string shown = t.find('\0') == std::string::npos ? t : std::string();
    send(*search_node_, AnyValue::of(t));
    // The control raises its change for every new text, the program's too.
    if (shown == text_) return;
    text_ = shown;
    search_expected_.push_back("text " + text_);
  }

  // Types one character at the end of the field.
  void user_types(bool program_too) {
    orv_ui::Window& window = pipeline_->window();
    if (window.focused() != search_box_) window.focus(*search_box_, orv_ui::FocusState::pointer);
    tc::inject_key(window, orv_ui::kKeyEnd, true, 0);
    tc::inject_key(window, orv_ui::kKeyEnd, false, 0);
    const std::string keys[] = {"o", "n", " ", "é", "1"};
    const std::string typed = keys[pick(std::size(keys))];
    tc::inject_text(window, typed);
    // Written in the same turn: the typing reaches the field after it.
    if (program_too) program_text();
    pipeline_->settle();
    text_ += typed;
    search_expected_.push_back("text " + text_);
  }

  void step() {
    last_ = pick(8);
    switch (last_) {
      case 0: program_colour(); break;
      case 1: user_colour(); break;
      case 2: program_time(); break;
      case 3: user_time(); break;
      case 4: program_text(); break;
      case 5: user_types(false); break;
      case 6: user_types(true); break;
      default:
        // Escape closes the flyout.
        tc::inject_key(pipeline_->window(), orv_ui::kKeyEscape, true, 0);
        tc::inject_key(pipeline_->window(), orv_ui::kKeyEscape, false, 0);
        break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} (step kind {}, alpha flag {})", seed_, when, last_, alpha_flag_));
    orv_ui::Element* swatch = button_->child();
    ASSERT_TRUE(swatch && swatch->child());
    EXPECT_EQ(swatch->child()->get_string(Prop::text), hex_of(color_, hex_alpha_)) << "the swatch's text";
    EXPECT_EQ(swatch->get_color(Prop::background).to_argb(), color_.to_argb()) << "the swatch";
    EXPECT_EQ(time_picker_->get_int(Prop::time), time_ * kTicks) << "the time picker";
    EXPECT_EQ(search_box_->get_string(Prop::text), text_) << "the search field";
    EXPECT_EQ(fmt::format("{}", *color_heard_), fmt::format("{}", color_expected_)) << "the colour's node heard";
    EXPECT_EQ(fmt::format("{}", *time_heard_), fmt::format("{}", time_expected_)) << "the time's node heard";
    EXPECT_EQ(fmt::format("{}", *search_heard_), fmt::format("{}", search_expected_)) << "the search's node heard";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Heard color_heard_ = std::make_shared<std::vector<std::string>>();
  Heard time_heard_ = std::make_shared<std::vector<std::string>>();
  Heard search_heard_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<NodeId> color_node_ = std::make_shared<NodeId>();
  std::shared_ptr<NodeId> time_node_ = std::make_shared<NodeId>();
  std::shared_ptr<NodeId> search_node_ = std::make_shared<NodeId>();
  orv_ui::Element* button_ = nullptr;
  orv_ui::Element* time_picker_ = nullptr;
  orv_ui::Element* search_box_ = nullptr;

  bool alpha_flag_ = false;
  Color color_;
  bool hex_alpha_ = false;  // the swatch shows alpha when it is not opaque
  std::int64_t time_ = 0;
  std::string text_;
  std::vector<std::string> color_expected_, time_expected_, search_expected_;
  std::uint64_t last_ = 0;
};

TEST(ValuePickersModel, EachControlShowsItsValueAndTheNodeHearsEachUserChangeOnce) {
  for_each_model_seed(20, [&](std::uint64_t seed) { ValuePickersModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::value_pickers_model
