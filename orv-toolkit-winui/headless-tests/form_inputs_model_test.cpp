// A small form whose inputs are bound two ways to signals, built as the
// application builds one, through the tree and this backend onto the real
// shim, kept in step with a plain model: the application writes its signals
// (in range, out of range, the same value again, twice in one batch), turns
// the controls off and on, and the user types, toggles, slides, keys, picks
// and steps as a user does. After every settled turn each control shows its
// signal's value as the model has it, and each signal was written exactly as
// often as the model says: once per application write, never for the
// control answering the application's own write, once per user change.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/stepper.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/event.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace inputs = orv_pieces::inputs;
using orv_pieces::sources::FlagSource;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

struct SliderRange {
  double minimum, maximum;
  std::optional<double> step;
};

const std::vector<std::string> kCities{"Lisbon", "Porto", "Faro"};
constexpr std::uint32_t kNameLength = 8;
constexpr double kStepperMin = 0, kStepperMax = 10, kStepperStep = 3;

// What the Parts say a slider with a step writes: the nearest grid value
// counted from the minimum, halves away from zero, kept in the range.
double on_grid(double v, const SliderRange& r) {
  if (!r.step) return v;
  const double k = std::round((v - r.minimum) / *r.step);
  return std::min(r.maximum, std::max(r.minimum, k * *r.step + r.minimum));
}

double clamped(double v, double lo, double hi) { return std::isnan(v) ? v : std::min(hi, std::max(lo, v)); }

std::string characters(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t kept = 0; kept < n && pos < text.size(); ++kept) orv::utf8::decode(text, pos);
  return std::string(text.substr(0, pos));
}
std::size_t count_characters(std::string_view text) { return orv::utf8::utf16_length(text); }

// The signals a turn wrote, counted by effects of their own.
struct Writes {
  int name = 0, on = 0, level = 0, city = 0, count = 0;
  bool operator==(const Writes&) const = default;
};

class FormInputsModel {
 public:
  FormInputsModel(std::uint64_t seed, SliderRange range) : random_(seed), seed_(seed), range_(range) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    name_ = Signal<std::string>::create("Ana");
    on_ = Signal<bool>::create(false);
    level_ = Signal<double>::create(range_.minimum);
    city_ = Signal<std::string>::create("Porto");
    count_ = Signal<double>::create(4);
    enabled_ = Signal<bool>::create(true);
    model_ = {"Ana", false, range_.minimum, "Porto", 1, 4, true};
    stepper_shown_ = "4";

    inputs::TextFieldPiece name(name_);
    name.max_length = kNameLength;
    name.enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    inputs::TogglePiece on{on_};
    on.check_box = seed_ % 2 == 0;  // its control reports through other events than a switch's
    on.enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    inputs::SliderPiece level{level_, range_.minimum, range_.maximum, range_.step};
    level.enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    std::vector<inputs::PickerOption<std::string>> options;
    for (const std::string& city : kCities) options.push_back({city, TextSource(city)});
    inputs::PickerPiece<std::string> city(std::move(options), city_);
    city.enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    inputs::StepperPiece count;
    count.value = count_;
    count.minimum = kStepperMin;
    count.maximum = kStepperMax;
    count.step = kStepperStep;
    count.mode = inputs::StepperPiece::Composed;

    orv_pieces::containers::StackPiece form;
    form.spacing = 8;
    form.items = orv_pieces::containers::children(std::move(name), std::move(on), std::move(level),
                                                  std::move(city), std::move(count));
    orv_reactive::Scope watchers =
        orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    orv_reactive::with_scope(watchers, [&] {
      watch(name_, &Writes::name);
      watch(on_, &Writes::on);
      watch(level_, &Writes::level);
      watch(city_, &Writes::city);
      watch(count_, &Writes::count);
    });
    pipeline.build(std::move(form));
    find_controls();
    writes_ = {};
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    watchers.dispose();
  }

 private:
  struct Model {
    std::string name;
    bool on;
    double level;
    std::string city;
    std::int64_t city_index;
    double count;
    bool enabled;
  };

  template <class T>
  void watch(const Signal<T>& signal, int Writes::*counter) {
    orv_reactive::Effect::create([this, signal, counter, armed = false]() mutable {
      signal.get();
      if (std::exchange(armed, true)) ++(writes_.*counter);
    });
  }

  void find_controls() {
    std::vector<orv_ui::Element*> fields, buttons;
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::text_box) fields.push_back(&at);
      if (at.kind() == Kind::button) buttons.push_back(&at);
      if (at.kind() == Kind::toggle_switch || at.kind() == Kind::check_box) toggle_ = &at;
      if (at.kind() == Kind::slider) slider_ = &at;
      if (at.kind() == Kind::combo_box) picker_ = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *pipeline_->window().content());
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(toggle_ && slider_ && picker_);
    name_field_ = fields[0];
    count_field_ = fields[1];
    minus_ = buttons[0];
    plus_ = buttons[1];
  }

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return random_() % std::uint64_t(in) == 0; }

  std::string stepper_text(double v) const {
    return fmt::format("{:.0f}", clamped(v, kStepperMin, kStepperMax));
  }

  // What leaving a field commits: the name's pending text again, the
  // count's typed text read and clamped (the field then shows the count).
  void left_fields(const orv_ui::Element* focused_before) {
    const orv_ui::Element* now = pipeline_->window().focused();
    if (focused_before == name_field_ && now != name_field_) commit_name();
    if (focused_before == count_field_ && now != count_field_) commit_count();
  }
  void commit_name() {
    if (std::exchange(name_pending_, false)) ++expected_.name;
  }
  void commit_count() {
    if (!count_typed_) return;
    std::string typed = *std::exchange(count_typed_, std::nullopt);
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    std::optional<double> number;
    try {
      std::size_t used = 0;
      const double v = std::stod(typed, &used);
      if (used == typed.size() && std::isfinite(v)) number = v;
    } catch (...) {
    }
    if (number) {
      model_.count = clamped(*number, kStepperMin, kStepperMax);
      ++expected_.count;
    }
    stepper_shown_ = stepper_text(model_.count);
  }

  void step() {
    expected_ = {};
    writes_ = {};
    const orv_ui::Element* focused = pipeline_->window().focused();
    last_ = random_() % 12;
    switch (last_) {
      case 0: app_writes(); break;
      case 1:  // the application turns the form off or on
        model_.enabled = !model_.enabled;
        orv_reactive::batch([&] { enabled_.set(model_.enabled); });
        pipeline_->settle();
        break;
      case 2:
      case 3: type_name(); break;
      case 4:  // the user flips the switch, by a click or, once it has the focus, by Space
        if (pipeline_->window().focused() == toggle_ && chance(2)) pipeline_->key(orv_ui::kKeySpace);
        else pipeline_->click(*toggle_);
        if (model_.enabled) {
          model_.on = !model_.on;
          ++expected_.on;
        }
        break;
      case 5:
      case 6: slide(); break;
      case 7:  // the user picks a city, from the list the picker drops down
        if (model_.enabled) {
          const std::int64_t index = std::int64_t(pick(kCities.size()));
          picker_->set(Prop::selected_index, index);
          pipeline_->settle();
          if (index != model_.city_index) {
            model_.city = kCities[std::size_t(index)];
            model_.city_index = index;
            ++expected_.city;
          }
        }
        break;
      case 8:
      case 9: {  // a step button
        const bool up = chance(2);
        pipeline_->click(up ? *plus_ : *minus_);
        left_fields(focused);
        focused = pipeline_->window().focused();
        if (!std::isnan(model_.count)) {
          model_.count = clamped(model_.count + (up ? kStepperStep : -kStepperStep), kStepperMin, kStepperMax);
          stepper_shown_ = stepper_text(model_.count);
          ++expected_.count;
        }
        break;
      }
      default: type_count(); break;
    }
    left_fields(focused);
  }

  // One batch of one or two writes of one signal, or of two signals.
  void app_writes() {
    const int n = 1 + int(pick(2));
    orv_reactive::batch([&] {
      for (int i = 0; i < n; ++i) {
        switch (pick(5)) {
          case 0: {
            const std::string names[] = {"Ana", "Bo", "Chiara Vi", "Dörte", "", model_.name};
            model_.name = names[pick(std::size(names))];
            name_.set(model_.name);
            expected_.name = 1;
            break;
          }
          case 1:
            model_.on = chance(2) ? !model_.on : model_.on;
            on_.set(model_.on);
            expected_.on = 1;
            break;
          case 2: {
            const double span = range_.maximum - range_.minimum;
            const double values[] = {range_.minimum + span * double(pick(5)) / 4, range_.maximum + span,
                                     range_.minimum - 1, model_.level};
            model_.level = values[pick(std::size(values))];
            level_.set(model_.level);
            expected_.level = 1;
            break;
          }
          case 3: {
            const std::string cities[] = {"Lisbon", "Porto", "Faro", "Madrid", model_.city};
            model_.city = cities[pick(std::size(cities))];
            city_.set(model_.city);
            expected_.city = 1;
            break;
          }
          default: {
            const double values[] = {0, 5, 10, 7.4, 12, -3, model_.count};
            model_.count = values[pick(std::size(values))];
            count_.set(model_.count);
            expected_.count = 1;
            break;
          }
        }
      }
    });
    pipeline_->settle();
    // The name's and the count's shown texts follow their display texts.
    if (name_shown_ != model_.name) {
      name_shown_ = model_.name;
      name_pending_ = false;
    }
    // A count whose new text is what the user has typed and not committed
    // reads as that edit: the field keeps the entry for its next commit.
    if (stepper_text(model_.count) != count_applied_) {
      stepper_shown_ = stepper_text(model_.count);
      if (count_typed_ != stepper_shown_) count_typed_.reset();
    }
    for (std::int64_t i = 0; i < std::int64_t(kCities.size()); ++i)
      if (kCities[std::size_t(i)] == model_.city) model_.city_index = i;
  }

  // The user adds a letter at the end of the name or takes the last away.
  void type_name() {
    if (!model_.enabled) return;
    pipeline_->click(*name_field_);
    pipeline_->key(orv_ui::kKeyEnd);
    std::string edited = name_shown_;
    if (chance(3)) {
      if (edited.empty()) return;
      pipeline_->key(orv_ui::kKeyBack);
      edited = characters(edited, count_characters(edited) - 1);
    } else {
      const char* letters[] = {"x", "é", "y"};
      const std::string letter = letters[pick(std::size(letters))];
      tc::inject_text(pipeline_->window(), letter);
      pipeline_->settle();
      edited += letter;
    }
    if (count_characters(edited) > kNameLength) edited = characters(edited, kNameLength);
    name_shown_ = model_.name = edited;
    name_pending_ = true;
    ++expected_.name;
    if (chance(3)) {  // and presses Enter
      pipeline_->key(orv_ui::kKeyEnter);
      commit_name();
    }
  }

  // The user drags the slider's thumb to a point, then maybe keys it on.
  void slide() {
    const double fraction = double(pick(11)) / 10;
    pipeline_->click(*slider_, fraction);
    if (chance(2)) {
      const std::uint32_t keys[] = {orv_ui::kKeyRight, orv_ui::kKeyLeft, orv_ui::kKeyHome, orv_ui::kKeyEnd};
      pipeline_->key(keys[pick(std::size(keys))]);
    }
    if (model_.enabled) slid_ = true;
  }

  // The user replaces the count's text and maybe presses Enter.
  void type_count() {
    pipeline_->click(*count_field_);
    pipeline_->key(0x41, orv_ui::kModControl);
    const char* texts[] = {"7", "12", "abc", " 2 ", "-1", "4"};
    const std::string text = texts[pick(std::size(texts))];
    tc::inject_text(pipeline_->window(), text);
    pipeline_->settle();
    if (text != stepper_shown_) {
      stepper_shown_ = text;
      count_typed_ = text;
    }
    if (chance(2)) {
      pipeline_->key(orv_ui::kKeyEnter);
      commit_count();
    } else if (chance(2)) {  // or an arrow, which steps from what was typed
      const bool up = chance(2);
      pipeline_->key(up ? orv_ui::kKeyUp : orv_ui::kKeyDown);
      const std::string before = stepper_text(model_.count);
      const std::optional<std::string> typed = count_typed_;
      // The arrow commits what was typed, as Enter does, then steps. Both
      // writes come from one key's handler: the watcher hears them once.
      const int writes = expected_.count;
      commit_count();
      const bool read = expected_.count > writes;
      if (!std::isnan(model_.count)) {
        model_.count = clamped(model_.count + (up ? kStepperStep : -kStepperStep), kStepperMin, kStepperMax);
        expected_.count = writes + 1;
      }
      // An unreadable entry that a step stopped at a bound leaves on
      // screen goes at the next commit.
      if (typed && !read && stepper_text(model_.count) == before) {
        stepper_shown_ = *typed;
        count_typed_ = typed;
      } else {
        stepper_shown_ = stepper_text(model_.count);
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, slider {}..{} step {}, {} (step kind {})", seed_, range_.minimum,
                             range_.maximum, range_.step.value_or(0), when, last_));
    // A user's slide that moved the thumb writes what the slider reports,
    // onto the grid: the model takes it from there, and the control must
    // show it. One that left the thumb where it was writes nothing.
    if (std::exchange(slid_, false) && writes_.level > 0) {
      const double written = level_.get_untracked();
      EXPECT_EQ(written, on_grid(written, range_)) << "the slider wrote a value off its grid";
      EXPECT_GE(written, range_.minimum);
      EXPECT_LE(written, range_.maximum);
      model_.level = written;
      expected_.level = writes_.level;
    }
    EXPECT_EQ(name_.get_untracked(), model_.name);
    EXPECT_EQ(on_.get_untracked(), model_.on);
    if (std::isnan(model_.level)) EXPECT_TRUE(std::isnan(level_.get_untracked()));
    else EXPECT_EQ(level_.get_untracked(), model_.level);
    EXPECT_EQ(city_.get_untracked(), model_.city);
    EXPECT_EQ(count_.get_untracked(), model_.count);

    EXPECT_EQ(name_field_->get_string(Prop::text), name_shown_) << "the name field";
    EXPECT_EQ(toggle_->get_bool(Prop::is_checked), model_.on) << "the switch";
    EXPECT_EQ(slider_->get_double(Prop::range_value), clamped(model_.level, range_.minimum, range_.maximum))
        << "the slider";
    EXPECT_EQ(picker_->get_int(Prop::selected_index), model_.city_index) << "the picker";
    EXPECT_EQ(count_field_->get_string(Prop::text), stepper_shown_) << "the count's field";
    for (const orv_ui::Element* control : {name_field_, toggle_, slider_, picker_})
      EXPECT_EQ(control->is_enabled_in_tree(), model_.enabled);

    EXPECT_EQ(writes_, expected_) << fmt::format(
        "writes name {} on {} level {} city {} count {}, expected {} {} {} {} {}", writes_.name, writes_.on,
        writes_.level, writes_.city, writes_.count, expected_.name, expected_.on, expected_.level,
        expected_.city, expected_.count);
    count_applied_ = stepper_text(count_.get_untracked());
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  SliderRange range_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<std::string> name_, city_;
  Signal<bool> on_, enabled_;
  Signal<double> level_, count_;
  orv_ui::Element *name_field_ = nullptr, *toggle_ = nullptr, *slider_ = nullptr, *picker_ = nullptr,
                  *count_field_ = nullptr, *minus_ = nullptr, *plus_ = nullptr;
  Model model_;
  std::string name_shown_ = "Ana";
  bool name_pending_ = false;
  std::string stepper_shown_;
  std::string count_applied_ = "4";
  std::optional<std::string> count_typed_;
  bool slid_ = false;
  Writes writes_, expected_;
  std::uint64_t last_ = 0;
};

TEST(FormInputsModel, EachControlShowsItsSignalAndEachSignalIsWrittenOncePerChange) {
  const SliderRange ranges[] = {{0, 10, 2}, {1, 2, 0.3}, {0, 1, std::nullopt}};
  for (const SliderRange& range : ranges)
    for_each_model_seed(20, [&](std::uint64_t seed) { FormInputsModel(seed, range).run(150); });
}

// Effects of the application's that refuse or trim what the user did, made
// before the form, so that they run first in the turn: each control ends up
// showing the value the turn leaves, though it is the one it was last sent.
TEST(FormInputs, AChangeTheApplicationUndoesInTheSameTurnShowsUndoneOnTheControl) {
  std::thread([] {
    PiecePipeline pipeline;
    auto on = Signal<bool>::create(false);
    auto name = Signal<std::string>::create("");
    auto level = Signal<double>::create(0);
    auto city = Signal<std::string>::create("Porto");
    orv_reactive::Scope rules =
        orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    orv_reactive::with_scope(rules, [&] {
      orv_reactive::Effect::create([on] {
        if (on.get()) on.set(false);
      });
      orv_reactive::Effect::create([name] {
        if (name.get().size() > 2) name.set(name.get_untracked().substr(0, 2));
      });
      orv_reactive::Effect::create([level] {
        if (level.get() != 0) level.set(0);
      });
      orv_reactive::Effect::create([city] {
        if (city.get() == "Faro") city.set("Porto");
      });
    });
    std::vector<inputs::PickerOption<std::string>> options;
    for (const std::string& c : kCities) options.push_back({c, TextSource(c)});
    orv_pieces::containers::StackPiece form;
    form.items = orv_pieces::containers::children(
        inputs::TogglePiece{on}, inputs::TextFieldPiece(name), inputs::SliderPiece{level, 0, 10, 1.0},
        inputs::PickerPiece<std::string>(std::move(options), city));
    pipeline.build(std::move(form));
    orv_ui::Element *toggle = nullptr, *field = nullptr, *slider = nullptr, *picker = nullptr;
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::toggle_switch) toggle = &at;
      if (at.kind() == Kind::text_box) field = &at;
      if (at.kind() == Kind::slider) slider = &at;
      if (at.kind() == Kind::combo_box) picker = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *pipeline.window().content());
    ASSERT_TRUE(toggle && field && slider && picker);

    pipeline.tap(*toggle);
    pipeline.settle();
    EXPECT_FALSE(toggle->get_bool(Prop::is_checked)) << "the switch";
    pipeline.pass_time();
    pipeline.tap(*slider);
    pipeline.settle();
    EXPECT_EQ(slider->get_double(Prop::range_value), 0) << "the slider";
    picker->set(Prop::selected_index, std::int64_t{2});
    pipeline.settle();
    EXPECT_EQ(picker->get_int(Prop::selected_index), 1) << "the picker";
    pipeline.pass_time();
    pipeline.tap(*field);
    pipeline.settle();
    tc::inject_text(pipeline.window(), "abc");
    pipeline.settle();
    EXPECT_EQ(field->get_string(Prop::text), "ab") << "the field";
    EXPECT_EQ(name.get_untracked(), "ab");
    rules.dispose();
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
