// Automation steps run by the step executor against a live form over the
// real shim, kept in step with a plain model while the application changes
// the form between steps: buttons appear and go, turn on and off and change
// their element identifiers; the inputs' signals are written and the inputs
// turned off and on; rows come and go in a list. A script taps, types, sets
// values, toggles, selects, deletes, moves and activates rows and asserts,
// on identifiers and rows that are there and on ones that are gone. After
// every step its answer (success, or the exact failure text and whether it
// may be retried) is the model's, and so is the form it leaves: the clicks
// each button took, the value each signal holds, the application's rows and
// the rows it heard activated and selected. The application also asks
// questions, which wait in the scripted dialog mode until the script answers
// the oldest, asserts what is asked or tries to change the mode; each
// question's task hears exactly the model's answer. The script forces size
// classes and checks resizes, and a label that shows the class follows;
// it gives the field focus and takes it away, and asserts the native
// controls' states. It waits for buttons and for the form to settle,
// audits what assistive technology is shown, measures memory against limits
// around the reading, and asserts the URLs the application opened and the
// texts it announced while recorded.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/core/lifecycle/memory_profile.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/shell/shell_services.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/json/value.hpp"
#include "orv/json/writer.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/toolbar/toolbar_entries.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/script/step_runner.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace inputs = orv_pieces::inputs;
namespace steps = orv_script_protocol::steps;
using orv_pieces::AnyPiece;
using orv_pieces::dress;
using orv_pieces::containers::ShowPiece;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::FlagSource;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

const std::vector<std::string> kCities{"Lisbon", "Porto", "Faro"};
constexpr std::size_t kButtons = 3;

// "ok", or "failed <error>", then " (retryable)" when it may be retried.
std::string shown(const orv_script_protocol::Response& answer) {
  std::string text = answer.ok ? "ok" : "failed";
  if (answer.error) text += " " + *answer.error;
  if (answer.retryable) text += " (retryable)";
  return text;
}
std::string failed(const std::string& error, bool retryable) {
  return "failed " + error + (retryable ? " (retryable)" : "");
}
std::string quoted(const std::string& id) { return "\"" + id + "\""; }

struct ButtonState {
  bool present = true, enabled = true, renamed = false;
  int clicks = 0;
  std::string id(std::size_t i) const { return renamed ? fmt::format("go{}-moved", i) : fmt::format("go{}", i); }
};

// The application's items, and a list of them that deletes and moves rows
// in them by index as the list asks, and the rows it heard activated.
struct AppList {
  std::vector<std::string> items, activated;
  Signal<std::vector<std::string>> shown = Signal<std::vector<std::string>>::create({});
  void write(std::vector<std::string> now) {
    items = std::move(now);
    shown.set(items);
  }
  orv_pieces::structure::List<std::string, std::string> piece() {
    orv_pieces::structure::List<std::string, std::string> list(
        [s = shown] { return s.get(); }, [](const std::string& item) { return item; },
        [](const auto& row) -> AnyPiece { return LabelPiece(TextSource::computed([i = row.item] { return i.get(); })); });
    list.on_activate = [this](const std::string& key) { activated.push_back(key); };
    list.remove = decltype(list)::Delete{};
    list.remove->on_delete = [this](std::uint64_t row) {
      if (row < items.size()) items.erase(items.begin() + std::ptrdiff_t(row));
      shown.set(items);
    };
    list.reorder = decltype(list)::Reorder{};
    list.reorder->on_move = [this](std::uint64_t from, std::uint64_t to) {
      if (from < items.size() && to < items.size()) {
        const std::string item = items[from];
        items.erase(items.begin() + std::ptrdiff_t(from));
        items.insert(items.begin() + std::ptrdiff_t(to), item);
      }
      shown.set(items);
    };
    return list;
  }
};

struct Model {
  std::array<ButtonState, kButtons> buttons;
  std::string name = "Ana";
  bool on = false;
  double level = 0;
  std::string city = "Porto";
  bool inputs_enabled = true;
  std::vector<std::string> rows{"r0", "r1", "r2"};
  std::vector<std::string> activated, selected;  // "" for a selection of no row
  std::map<std::uint64_t, std::string> questions;   // the pending ones, by id
  std::map<std::uint64_t, std::string> answers;     // what each answered task heard
  std::optional<orv_core::ambient::SizeClass> pinned;
  std::vector<std::string> opened, announced;  // while recorded, in order
};

// A text in the step's quoted form, and a list of them as failures show it;
// the isolates are the only characters here that it writes as codes.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\u2068") == 0 || text.compare(i, 3, "\u2069") == 0) {
      out += text[i + 2] == '\xA8' ? "\\u{2068}" : "\\u{2069}";
      i += 2;
      continue;
    }
    if (text[i] == '"' || text[i] == '\\') out += '\\';
    out += text[i];
  }
  return out + "\"";
}
std::string literal_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + literal(texts[i]);
  return out + "]";
}

// Megabytes to two decimals and the byte count, from whole numbers: a
// working set is whole pages, so it never falls halfway between two
// hundredths of a megabyte, and the limits here are whole pages too.
std::string megabytes(std::uint64_t bytes) {
  const std::uint64_t hundredths = bytes / 10000 + (bytes % 10000 >= 5000 ? 1 : 0);
  return fmt::format("{}.{:02} MB ({} bytes)", hundredths / 100, hundredths % 100, bytes);
}

constexpr std::array<std::string_view, 5> kWidthNames{"compact", "medium", "expanded", "large", "extra-large"};
constexpr std::array<std::string_view, 5> kWidthShown{"Compact", "Medium", "Expanded", "Large", "ExtraLarge"};
constexpr std::array<std::string_view, 3> kHeightNames{"compact", "medium", "expanded"};
constexpr std::array<std::string_view, 3> kHeightShown{"Compact", "Medium", "Expanded"};

std::string class_text(const orv_core::ambient::MaybeSizeClass& size_class) {
  if (!size_class) return "none";
  return fmt::format("{} {}", kWidthNames[std::size_t(size_class->width)], kHeightNames[std::size_t(size_class->height)]);
}

// An answer as a question's task tells it.
std::string answer_text(const orv_core::present::PresentAnswer& answer) {
  if (const auto* b = std::get_if<orv_spec::DialogAnswerButton>(&answer)) return fmt::format("button {}", b->index);
  if (const auto* t = std::get_if<orv_spec::DialogAnswerText>(&answer)) return "text " + t->text;
  if (const auto* p = std::get_if<orv_spec::DialogAnswerPaths>(&answer))
    return fmt::format("paths {}", p->paths.size());
  return "dismissed";
}

class ScriptStepsModel {
 public:
  explicit ScriptStepsModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (auto& b : present_) b = Signal<bool>::create(true);
    for (auto& b : enabled_) b = Signal<bool>::create(true);
    for (auto& b : renamed_) b = Signal<bool>::create(false);
    for (auto& c : clicks_) c = Signal<int>::create(0);
    name_ = Signal<std::string>::create("Ana");
    on_ = Signal<bool>::create(false);
    level_ = Signal<double>::create(0);
    city_ = Signal<std::string>::create("Porto");
    inputs_enabled_ = Signal<bool>::create(true);

    orv_pieces::containers::Children items;
    for (std::size_t i = 0; i < kButtons; ++i) {
      items.push_back(AnyPiece(ShowPiece::when([p = present_[i]] { return p.get(); }, [this, i] {
        const FlagSource enabled = FlagSource::computed([e = enabled_[i]] { return std::uint8_t(e.get()); });
        ButtonPiece button = ButtonPiece(TextSource(fmt::format("Go {}", i)))
                                 .enabled_when(enabled)
                                 .on_click([c = clicks_[i]] { c.set(c.get_untracked() + 1); });
        return AnyPiece(dress(std::move(button)).reactive_id({[r = renamed_[i], i] {
          return ButtonState{.renamed = r.get()}.id(i);
        }}));
      })));
    }
    const auto status = [this] {
      return fmt::format("{} {} {}", clicks_[0].get(), clicks_[1].get(), clicks_[2].get());
    };
    items.push_back(AnyPiece(dress(LabelPiece(TextSource::computed(status))).id("status")));
    items.push_back(AnyPiece(dress(LabelPiece(TextSource::computed([] {
                                     return class_text(orv_core::ambient::current_size_class());
                                   }))).id("layout")));
    const FlagSource inputs_on = FlagSource::computed([e = inputs_enabled_] { return std::uint8_t(e.get()); });
    inputs::TextFieldPiece name(name_);
    name.enabled = inputs_on;
    items.push_back(AnyPiece(dress(std::move(name)).id("name")));
    inputs::TogglePiece on{on_};
    on.enabled = inputs_on;
    items.push_back(AnyPiece(dress(std::move(on)).id("on")));
    inputs::SliderPiece level{level_, 0, 10, std::nullopt};
    level.enabled = inputs_on;
    items.push_back(AnyPiece(dress(std::move(level)).id("level")));
    std::vector<inputs::PickerOption<std::string>> options;
    for (const std::string& city : kCities) options.push_back({city, TextSource(city)});
    inputs::PickerPiece<std::string> city(std::move(options), city_);
    city.enabled = inputs_on;
    items.push_back(AnyPiece(dress(std::move(city)).id("city")));
    trips_.write(model_.rows);
    auto trips = trips_.piece();
    trips.on_selection_change = [this](const std::vector<std::string>& keys) {
      selected_.push_back(keys.empty() ? "" : keys.front());
    };
    items.push_back(AnyPiece(dress(std::move(trips)).id("trips")));
    orv_pieces::containers::StackPiece form;
    form.spacing = 4;
    form.items = std::move(items);
    pipeline.build(std::move(form));
    pipeline.pass_time();
    EXPECT_TRUE(orv_core::present::set_dialog_mode(orv_core::present::DialogMode::Scripted));
    // URLs the application opens are recorded, not opened.
    orv_core::conformance::set_conformance_mode(true);
    // As the window's first measurement does.
    const orv_core::tree::NodeId main = orv_core::shell::backend_main_root();
    orv_core::ambient::set_window_size_class(
        main, orv_core::ambient::compute_size_class(main, PiecePipeline::kWidth, PiecePipeline::kHeight));
    pipeline.settle();
    measured_ = orv_core::ambient::current_size_class();
    pipeline.run_turns(turns, [this] { turn(); }, [this](const std::string& when) { check(when); });
    // Questions still asked go unanswered with the run.
    for (const auto& [id, title] : model_.questions) orv_core::present::respond(id, orv_spec::DialogDismissed{});
    pipeline.settle();
    orv_core::conformance::set_conformance_mode(false);
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) {
    done_ += what + "; ";
    // The latest turns tell what went wrong.
    if (done_.size() > 1500) done_.erase(0, done_.size() - 1200);
  }

  // One of the identifiers a script might name: a button's present one, its
  // other one, or one nothing ever carried.
  std::string some_button_id() {
    const std::size_t i = pick(kButtons);
    switch (pick(4)) {
      case 0: return fmt::format("go{}-moved", i);
      case 1: return "gone";
      default: return model_.buttons[i].id(i);
    }
  }
  // The button a model identifier names now, if any.
  ButtonState* button_named(const std::string& id) {
    for (std::size_t i = 0; i < kButtons; ++i)
      if (model_.buttons[i].present && model_.buttons[i].id(i) == id) return &model_.buttons[i];
    return nullptr;
  }

  std::string run_step(const orv_script_protocol::Step& step) {
    return shown(orv_script::run_step_on_ui_thread(step, ++sequence_));
  }
  // Right after the application's change, the native side may not show it
  // yet: a retryable failure is tried again once things settle, as the
  // step runner does.
  void expect_answer(const std::string& what, const orv_script_protocol::Step& step, const std::string& expected) {
    std::string answer = run_step(step);
    if (answer != expected && fresh_ && answer.ends_with("(retryable)")) {
      note(what + " -> " + answer + ", again");
      pipeline_->settle();
      answer = run_step(step);
    }
    note(what + " -> " + answer);
    EXPECT_EQ(answer, expected) << what << "\nafter: " << done_;
  }

  void app_change() {
    const std::size_t i = pick(kButtons);
    switch (pick(13)) {
      case 10: ask(); break;
      case 11: {
        // As a link's handler does; the same URL may be opened again.
        const std::string url = fmt::format("https://trips.example/{}", pick(4));
        model_.opened.push_back(url);
        orv_core::shell::open_external_url(url);
        note("app: open " + url);
        break;
      }
      case 12: {
        // A placeable between isolates, as a localized message holds it.
        const std::string text = fmt::format("Saved \u2068trip {}\u2069", pick(4));
        model_.announced.push_back(text);
        EXPECT_TRUE(orv_core::conformance::record_announcement(text));
        note("app: announce " + text);
        break;
      }
      case 8: {
        const std::size_t at = pick(model_.rows.size() + 1);
        const std::string row = fmt::format("r{}", next_row_++);
        model_.rows.insert(model_.rows.begin() + std::ptrdiff_t(at), row);
        trips_.write(model_.rows);
        note(fmt::format("app: row {} at {}", row, at));
        break;
      }
      case 9:
        if (model_.rows.empty()) break;
        {
          const std::size_t at = pick(model_.rows.size());
          note("app: row " + model_.rows[at] + " gone");
          model_.rows.erase(model_.rows.begin() + std::ptrdiff_t(at));
          trips_.write(model_.rows);
        }
        break;
      case 0:
        model_.buttons[i].present = !model_.buttons[i].present;
        present_[i].set(model_.buttons[i].present);
        note(fmt::format("app: button {} present {}", i, model_.buttons[i].present));
        break;
      case 1:
        model_.buttons[i].enabled = !model_.buttons[i].enabled;
        enabled_[i].set(model_.buttons[i].enabled);
        note(fmt::format("app: button {} enabled {}", i, model_.buttons[i].enabled));
        break;
      case 2:
        model_.buttons[i].renamed = !model_.buttons[i].renamed;
        renamed_[i].set(model_.buttons[i].renamed);
        note(fmt::format("app: button {} renamed {}", i, model_.buttons[i].renamed));
        break;
      case 3:
        model_.name = fmt::format("app{}", pick(5));
        name_.set(model_.name);
        note("app: name " + model_.name);
        break;
      case 4:
        model_.on = !model_.on;
        on_.set(model_.on);
        note(fmt::format("app: on {}", model_.on));
        break;
      case 5:
        model_.level = double(pick(11));
        level_.set(model_.level);
        note(fmt::format("app: level {}", model_.level));
        break;
      case 6:
        model_.city = kCities[pick(kCities.size())];
        city_.set(model_.city);
        note("app: city " + model_.city);
        break;
      default:
        model_.inputs_enabled = !model_.inputs_enabled;
        inputs_enabled_.set(model_.inputs_enabled);
        note(fmt::format("app: inputs enabled {}", model_.inputs_enabled));
        break;
    }
  }

  // A question whose task waits for its answer.
  void ask() {
    orv_spec::DialogRequest dialog;
    dialog.title = fmt::format("q{}", next_question_);
    dialog.buttons = {{"yes", 0}, {"no", 1}};
    const std::uint64_t id = next_question_++;
    model_.questions[id] = dialog.title;
    note("app: ask " + dialog.title);
    auto future = std::make_shared<orv_core::present::PresentFuture>(
        orv_core::present::present(orv_spec::PresentRequest{std::move(dialog)}));
    EXPECT_EQ(future->request_id(), id) << "question ids follow one another";
    orv_core::shell::spawn_task([this, future](const orv_async::Waker& waker) -> orv_core::shell::TaskPoll {
      orv_async::Poll<orv_core::present::PresentAnswer> answer = future->poll(waker);
      if (answer.is_pending()) return orv_async::pending;
      heard_answers_[future->request_id()] = answer_text(answer.value());
      return orv_core::shell::done;
    });
  }

  void presentation_step() {
    const std::optional<std::pair<const std::uint64_t, std::string>> oldest =
        model_.questions.empty() ? std::nullopt : std::optional(*model_.questions.begin());
    switch (pick(4)) {
      case 0: {
        steps::Respond respond;
        std::string heard = "dismissed";
        switch (pick(4)) {
          case 0: respond.button = std::int64_t(pick(2)); heard = fmt::format("button {}", *respond.button); break;
          case 1: respond.text = "t"; respond.button = 1; heard = "text t"; break;
          case 2: respond.dismiss = true; respond.text = "t"; break;
          default: break;
        }
        std::string expected = "ok";
        if (oldest) {
          model_.answers[oldest->first] = heard;
          model_.questions.erase(oldest->first);
        } else {
          expected = failed("no modal to respond to", true);
        }
        expect_answer("respond " + heard, respond, expected);
        break;
      }
      case 1: {
        std::optional<std::string> title;
        if (pick(3) == 0) title = "nope";
        else if (pick(2) && oldest) title = oldest->second;
        std::string expected = "ok";
        if (!oldest) expected = failed("no modal presented", true);
        else if (title && *title != oldest->second)
          expected = failed(fmt::format("modal title {} != expected {}", quoted(oldest->second), quoted(std::as_const(*title))), true);
        expect_answer("assert_presented " + title.value_or("(any)"), steps::AssertPresented{.title = title}, expected);
        break;
      }
      case 2:
        expect_answer("assert_not_presented", steps::AssertNotPresented{},
                      oldest ? failed("unanswered presentation: " + quoted(oldest->second), true) : "ok");
        break;
      default:
        if (oldest) {
          expect_answer("dialog_mode native", steps::DialogMode{.mode = orv_script_protocol::DialogMode::Native},
                        failed("answer pending dialogs with respond before changing dialog_mode", false));
        }
        expect_answer("dialog_mode scripted", steps::DialogMode{.mode = orv_script_protocol::DialogMode::Scripted},
                      "ok");
        break;
    }
  }

  orv_core::ambient::MaybeSizeClass model_class() const {
    return model_.pinned ? orv_core::ambient::MaybeSizeClass(model_.pinned) : measured_;
  }

  void size_class_step() {
    using orv_core::ambient::HeightClass;
    using orv_core::ambient::WidthClass;
    if (pick(3) == 0) {
      const double width = pick(2) ? 320 : 1000;
      model_.pinned.reset();
      const std::size_t wanted = width < 600 ? 0 : 2;
      const orv_core::ambient::MaybeSizeClass now = model_class();
      std::string expected = "ok";
      if (!now || std::size_t(now->width) != wanted)
        expected = failed(
            fmt::format("resize to {}x480 wants width {}, window reports {} (a width within a few points of a "
                        "breakpoint can fall the other side of it once safe-area insets come out — aim for mid-bucket)",
                        width, kWidthShown[wanted],
                        now ? fmt::format("Some(SizeClass {{ width: {}, height: {} }})",
                                          kWidthShown[std::size_t(now->width)], kHeightShown[std::size_t(now->height)])
                            : "None"),
            true);
      expect_answer(fmt::format("resize {}", width), steps::Resize{.width = width, .height = 480.0}, expected);
    } else {
      const std::size_t w = pick(kWidthNames.size() + 2), h = pick(kHeightNames.size() + 2);
      steps::SizeClass step;
      step.width = w < kWidthNames.size() ? std::string(kWidthNames[w]) : w == kWidthNames.size() ? "auto" : "Compact";
      if (h < kHeightNames.size()) step.height = std::string(kHeightNames[h]);
      else if (h == kHeightNames.size()) step.height = "tall";
      std::string expected = "ok";
      if (step.width == "auto") {
        model_.pinned.reset();
      } else if (w > kWidthNames.size()) {
        expected = failed(fmt::format("size_class: unknown width \"{}\" (auto|compact|medium|expanded|large|extra-large)",
                                      step.width),
                          false);
      } else if (step.height == "tall") {
        expected = failed("size_class: unknown height \"tall\" (compact|medium|expanded)", false);
      } else {
        model_.pinned = orv_core::ambient::SizeClass{WidthClass(w), h < kHeightNames.size() ? HeightClass(h)
                                                                                           : HeightClass::Expanded};
      }
      expect_answer(fmt::format("size_class {} {}", step.width, step.height.value_or("-")), step, expected);
    }
    expect_answer("assert_text layout", steps::AssertText{.id = "layout", .text = class_text(model_class())}, "ok");
  }

  void wait_step() {
    if (pick(3) == 0) {
      // Effects queued by earlier steps and by the application run first.
      expect_answer("wait_idle", steps::WaitIdle{}, "ok");
      return;
    }
    // A button the application just showed is waited for; one it just
    // removed is still there until its write is flushed.
    const std::string id = some_button_id();
    const bool there = button_named(id) != nullptr;
    if (!there) settle_for_assertion();
    expect_answer("wait_for " + id, steps::WaitFor{.id = id}, there ? "ok" : failed("no element " + quoted(id), true));
  }

  // A reading against no limit, a limit it is below, at or above, and the
  // extremes; the answer must agree with the reading it reports.
  void memory_step() {
    if (pick(6) == 0) {
      expect_answer("memory_watch", steps::MemoryWatch{.interval_ms = 250},
                    failed("memory_watch requires a transport connection", false));
      return;
    }
    const std::uint64_t page = 4096;
    const std::uint64_t now = orv_core::lifecycle::process_working_set().value_or(0) / page * page;
    std::optional<std::uint64_t> limit;
    switch (pick(5)) {
      case 0: break;
      case 1: limit = 0; break;
      case 2: limit = std::numeric_limits<std::uint64_t>::max(); break;
      case 3: limit = now + page * 4096; break;
      default: limit = now / 2 / page * page; break;
    }
    const orv_script_protocol::Response answer =
        orv_script::run_step_on_ui_thread(steps::MemoryUsage{.fail_if_above = limit}, ++sequence_);
    note(fmt::format("memory_usage {} -> {}", limit ? std::to_string(*limit) : "none", shown(answer)));
    ASSERT_TRUE(answer.data) << done_;
    const orv_json::Value* bytes = answer.data->find("bytes");
    ASSERT_TRUE(bytes && bytes->as_u64()) << "a working set is measured here\n" << done_;
    const std::uint64_t measured = *bytes->as_u64();
    EXPECT_GT(measured, 0u) << done_;
    std::string message = fmt::format("Memory usage: {} [working_set]", megabytes(measured));
    if (limit) message += "; limit " + megabytes(*limit);
    const bool above = limit && measured > *limit;
    EXPECT_EQ(shown(answer), above ? failed(message + "; exceeds limit", false) : "ok") << done_;
    EXPECT_EQ(orv_json::to_json(*answer.data).value_or(""),
              fmt::format(R"({{"bytes":{},"limit_bytes":{},"message":"{}","metric":"working_set"}})", measured,
                          limit ? std::to_string(*limit) : "null", message))
        << done_;
  }

  void recorded_step() {
    if (pick(2) == 0) {
      const std::string url = fmt::format("https://trips.example/{}", pick(5));
      const std::string asked = pick(4) == 0 ? url + "/" : url;  // a trailing slash is another URL
      const bool opened = std::ranges::find(model_.opened, asked) != model_.opened.end();
      expect_answer("assert_opened_url " + asked, steps::AssertOpenedUrl{.url = asked},
                    opened ? "ok"
                           : failed(fmt::format("{} was not opened (opened: {})", literal(asked),
                                                literal_list(model_.opened)),
                                    true));
    } else {
      const std::size_t n = pick(5);
      // Without the isolates, or with them: the same announcement.
      const std::string asked = pick(2) ? fmt::format("Saved trip {}", n) : fmt::format("Saved \u2068trip {}\u2069", n);
      const bool heard = std::ranges::find(model_.announced, fmt::format("Saved \u2068trip {}\u2069", n)) !=
                         model_.announced.end();
      expect_answer("assert_announced " + asked, steps::AssertAnnounced{.text = asked},
                    heard ? "ok"
                          : failed(fmt::format("{} was not announced (announced: {})", literal(asked),
                                               literal_list(model_.announced)),
                                   true));
    }
  }

  // An assertion reads the tree as it is at that moment: until the
  // application's write has been flushed the old form is still there, and
  // an assertion about it passes. What one waits for is the flushed form.
  void settle_for_assertion() {
    if (fresh_) orv_reactive::Runtime::current().drain();
  }

  void script_step() {
    const std::string ok = "ok";
    const std::size_t count = model_.rows.size();
    switch (pick(22)) {
      case 21: expect_answer("a11y_audit", steps::A11yAudit{}, "ok"); break;
      case 17: wait_step(); break;
      case 18: memory_step(); break;
      case 19:
      case 20: recorded_step(); break;
      case 16: {
        // Focus on a field the application turned off is left out: the
        // native side's answer to it is not this engine's.
        const bool wanted = !model_.inputs_enabled ? false : pick(3) != 0;
        expect_answer(fmt::format("focus name {}", wanted), steps::Focus{.id = "name", .focused = wanted}, "ok");
        expect_answer("assert_focused name", steps::AssertFocused{.id = "name", .focused = wanted}, "ok");
        break;
      }
      case 15:
        settle_for_assertion();
        expect_answer("assert_native on",
                      steps::AssertNative{.id = "on", .checked = model_.on, .enabled = model_.inputs_enabled}, "ok");
        expect_answer("assert_native level", steps::AssertNative{.id = "level", .number = model_.level}, "ok");
        expect_answer("assert_native name", steps::AssertNative{.id = "name", .text = model_.name}, "ok");
        break;
      case 14: size_class_step(); break;
      case 13: presentation_step(); break;
      case 9: {
        const std::uint64_t row = pick(count + 2);
        std::string expected = ok;
        if (row < count) model_.rows.erase(model_.rows.begin() + std::ptrdiff_t(row));
        else expected = failed(fmt::format("delete_row \"trips\" {}: row index out of bounds", row), false);
        expect_answer(fmt::format("delete_row {}", row), steps::DeleteRow{.id = "trips", .row = row}, expected);
        break;
      }
      case 10: {
        const std::uint64_t from = pick(count + 1), to = pick(count + 1);
        std::string expected = ok;
        if (from < count && to < count) {
          const std::string moved = model_.rows[from];
          model_.rows.erase(model_.rows.begin() + std::ptrdiff_t(from));
          model_.rows.insert(model_.rows.begin() + std::ptrdiff_t(to), moved);
        } else {
          expected = failed(fmt::format("reorder \"trips\" {}->{}: row index out of bounds", from, to), false);
        }
        expect_answer(fmt::format("reorder {}->{}", from, to), steps::Reorder{.id = "trips", .from = from, .to = to},
                      expected);
        break;
      }
      case 11: {
        const std::uint64_t row = pick(count + 1);
        if (row < count) model_.activated.push_back(model_.rows[row]);
        expect_answer(fmt::format("activate row {}", row), steps::Activate{.id = "trips", .index = row}, ok);
        break;
      }
      case 12: {
        const std::int64_t row = std::int64_t(pick(count + 2)) - 1;
        model_.selected.push_back(row >= 0 && row < std::int64_t(count) ? model_.rows[std::size_t(row)] : "");
        expect_answer(fmt::format("select row {}", row), steps::Select{.id = "trips", .index = row}, ok);
        break;
      }
      case 0: {
        const std::string id = some_button_id();
        ButtonState* b = button_named(id);
        std::string expected = ok;
        if (!b) expected = failed("no element " + quoted(id), true);
        else if (!b->enabled) expected = failed(quoted(id) + " is disabled", true);
        else ++b->clicks;
        expect_answer("tap " + id, steps::Tap{.id = id}, expected);
        break;
      }
      case 1: {
        const std::string id = some_button_id();
        ButtonState* b = button_named(id);
        const bool if_present = pick(2) == 0;
        std::string expected = ok;
        if (!b) expected = if_present ? ok : failed("no element " + quoted(id), true);
        else if (!b->enabled) expected = failed(quoted(id) + " is disabled", true);
        else b->clicks += 2;
        expect_answer(fmt::format("tap {} twice if_present {}", id, if_present),
                      steps::Tap{.id = id, .if_present = if_present, .repeat = 2}, expected);
        break;
      }
      case 2: {
        const std::string text = fmt::format("t{}", pick(100));
        model_.name = text;  // no step but a tap checks that its element is enabled
        expect_answer("input name " + text, steps::Input{.id = "name", .text = text}, ok);
        break;
      }
      case 3: {
        const double v = double(pick(11));
        model_.level = v;
        expect_answer(fmt::format("set_value level {}", v), steps::SetValue{.id = "level", .value = v},
                      ok);
        break;
      }
      case 4: {
        model_.on = !model_.on;
        expect_answer("toggle on", steps::Toggle{.id = "on"}, ok);
        break;
      }
      case 5: {
        const std::int64_t index = std::int64_t(pick(5)) - 1;
        std::string expected = ok;
        if (index < 0 || index >= std::int64_t(kCities.size()))
          expected = failed(fmt::format("select \"city\": index {} is out of range for 3 options", index), false);
        else
          model_.city = kCities[std::size_t(index)];
        expect_answer(fmt::format("select city {}", index), steps::Select{.id = "city", .index = index},
                      expected);
        break;
      }
      case 6: {
        settle_for_assertion();
        const std::string id = some_button_id();
        const bool there = button_named(id) != nullptr;
        expect_answer("assert_visible " + id, steps::AssertVisible{.id = id},
                      there ? ok : failed("no element " + quoted(id), true));
        expect_answer("assert_missing " + id, steps::AssertMissing{.id = id},
                      there ? failed("element " + quoted(id) + " is present", true) : ok);
        break;
      }
      case 7: {
        settle_for_assertion();
        const std::string actual = status();
        const std::string expected_text = pick(2) ? actual : "0 0 9";
        expect_answer("assert_text status " + expected_text,
                      steps::AssertText{.id = "status", .text = expected_text},
                      expected_text == actual
                          ? ok
                          : failed(fmt::format("\"status\": expected \"{}\", found \"{}\"", expected_text, actual),
                                   true));
        break;
      }
      default: {
        settle_for_assertion();
        expect_answer("assert_value name", steps::AssertValue{.id = "name", .value = orv_json::Value(model_.name)},
                      ok);
        expect_answer("assert_value on", steps::AssertValue{.id = "on", .value = orv_json::Value(model_.on)}, ok);
        expect_answer("assert_value level",
                      steps::AssertValue{.id = "level", .value = orv_json::Value(model_.level)}, ok);
        break;
      }
    }
  }

  // The application's change is a task of the UI loop, and the step runs
  // after it as the next one; now and then back to back, with no layout
  // pass or backend event between them.
  void turn() {
    fresh_ = false;
    if (pick(3) == 0) {
      orv_reactive::post_to_main([this] { app_change(); });
      shim::loop().advance(std::chrono::milliseconds(0));
      fresh_ = pick(2) == 0;
      if (!fresh_) pipeline_->settle();
    }
    script_step();
  }

  std::string status() const {
    return fmt::format("{} {} {}", model_.buttons[0].clicks, model_.buttons[1].clicks, model_.buttons[2].clicks);
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    for (std::size_t i = 0; i < kButtons; ++i)
      EXPECT_EQ(clicks_[i].get_untracked(), model_.buttons[i].clicks) << "button " << i << "\nafter: " << done_;
    EXPECT_EQ(name_.get_untracked(), model_.name) << done_;
    EXPECT_EQ(on_.get_untracked(), model_.on) << done_;
    EXPECT_EQ(level_.get_untracked(), model_.level) << done_;
    EXPECT_EQ(city_.get_untracked(), model_.city) << done_;
    EXPECT_EQ(trips_.items, model_.rows) << done_;
    EXPECT_EQ(trips_.activated, model_.activated) << done_;
    EXPECT_EQ(selected_, model_.selected) << done_;
    EXPECT_EQ(heard_answers_, model_.answers) << done_;
    EXPECT_EQ(class_text(orv_core::ambient::current_size_class()), class_text(model_class())) << done_;
    EXPECT_EQ(orv_core::conformance::opened_urls(), model_.opened) << done_;
    EXPECT_EQ(orv_core::conformance::announcements(), model_.announced) << done_;
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  std::uint32_t sequence_ = 0;
  bool fresh_ = false;  // the application changed the form with no settling since
  Model model_;
  std::string done_;
  std::array<Signal<bool>, kButtons> present_, enabled_, renamed_;
  std::array<Signal<int>, kButtons> clicks_;
  Signal<std::string> name_;
  Signal<bool> on_;
  Signal<double> level_;
  Signal<std::string> city_;
  Signal<bool> inputs_enabled_;
  AppList trips_;
  int next_row_ = 3;
  std::vector<std::string> selected_;
  std::uint64_t next_question_ = 1;
  orv_core::ambient::MaybeSizeClass measured_;
  std::map<std::uint64_t, std::string> heard_answers_;
};

// The application's write and the step come one after the other, before
// the runtime flushed the write: the step acts on the state the application
// left, not on what the control showed before.
TEST(ScriptStepsModel, AToggleRightAfterTheApplicationsWriteActsOnThatWrite) {
  std::thread([] {
    PiecePipeline pipeline;
    const auto on = Signal<bool>::create(false);
    pipeline.build(dress(inputs::TogglePiece{on}).id("on"));
    on.set(true);
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Toggle{.id = "on"}, 1)), "ok");
    pipeline.settle();
    EXPECT_FALSE(on.get_untracked()) << "the toggle went from the application's on to off";
  }).join();
}

// Row steps right after the application wrote its items, before the
// runtime flushed the write: rows are counted, checked, edited and
// activated among the items the application left.
TEST(ScriptStepsModel, RowStepsRightAfterTheApplicationsWriteActOnThatWrite) {
  struct Case {
    std::vector<std::string> before, written;
    orv_script_protocol::Step step;
    std::string answer;
    std::vector<std::string> after, activated;
  };
  const std::vector<Case> cases{
      {{"a", "b", "c"}, {"a"}, steps::DeleteRow{.id = "list", .row = 2},
       failed("delete_row \"list\" 2: row index out of bounds", false), {"a"}},
      {{"a"}, {"a", "b", "c"}, steps::DeleteRow{.id = "list", .row = 2}, "ok", {"a", "b"}},
      {{"a", "b", "c"}, {"a"}, steps::Reorder{.id = "list", .from = 0, .to = 2},
       failed("reorder \"list\" 0->2: row index out of bounds", false), {"a"}},
      {{"a"}, {"a", "b", "c"}, steps::Reorder{.id = "list", .from = 2, .to = 0}, "ok", {"c", "a", "b"}},
      {{"a", "b"}, {"x", "a", "b"}, steps::Activate{.id = "list", .index = 1}, "ok", {"x", "a", "b"}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(orv_script_protocol::step_op_name(c.step));
    std::thread([&] {
      PiecePipeline pipeline;
      AppList app;
      app.write(c.before);
      pipeline.build(dress(app.piece()).id("list"));
      app.write(c.written);
      EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(c.step, 1)), c.answer);
      pipeline.settle();
      EXPECT_EQ(app.items, c.after);
      EXPECT_EQ(app.activated, c.activated);
    }).join();
  }
}

// A toolbar step right after the application turned its item off, before
// the runtime flushed the write: the item's action does not run.
TEST(ScriptStepsModel, AToolbarStepRightAfterTheApplicationTurnedItsItemOffRunsNothing) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_core::shell::install_shell_services();
    orv_core::windows::register_main_window(pipeline.root(), pipeline.scope());
    const auto on = Signal<bool>::create(true);
    int ran = 0;
    orv_pieces::toolbar::ToolbarEntry share = orv_pieces::toolbar::toolbar_item_new("share", TextSource("Share"));
    share.enabled = FlagSource::computed([on] { return std::uint8_t(on.get()); });
    share.action = [&ran] { ++ran; };
    orv_reactive::with_scope(pipeline.scope(), [&] {
      orv_pieces::toolbar::toolbar_install(pipeline.root(), std::vector{share});
    });
    pipeline.settle();
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Toolbar{.item = "share"}, 1)), "ok");
    on.set(false);
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Toolbar{.item = "share"}, 2)),
              failed("toolbar: \"share\" is disabled", false));
    pipeline.settle();
    EXPECT_EQ(ran, 1);
  }).join();
}

// Focus taken from a field right after the application wrote the field's
// text, before the runtime flushed the write: the field gives up focus
// holding the application's text, which is what it keeps.
TEST(ScriptStepsModel, FocusTakenRightAfterTheApplicationWroteTheFieldKeepsThatText) {
  std::thread([] {
    PiecePipeline pipeline;
    const auto text = Signal<std::string>::create("a");
    pipeline.build(dress(inputs::TextFieldPiece(text)).id("name"));
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Input{.id = "name", .text = "typed"}, 1)), "ok");
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Focus{.id = "name"}, 2)), "ok");
    pipeline.settle();
    text.set("app");
    EXPECT_EQ(shown(orv_script::run_step_on_ui_thread(steps::Focus{.id = "name", .focused = false}, 3)), "ok");
    pipeline.settle();
    EXPECT_EQ(text.get_untracked(), "app");
  }).join();
}

// Waits through the step runner, as a script's request takes them, while
// the UI loop runs: a wait whose condition the application makes true in
// the same turn passes; one that never holds answers, at its deadline, its
// last failure, still retryable.
TEST(ScriptStepsModel, AWaitAnswersOnceItsConditionHoldsOrItsLastFailureAtItsDeadline) {
  struct Case {
    std::string name;
    orv_script_protocol::Step step;
    std::string answer;
  };
  const std::vector<Case> cases{
      {"shown in the same turn", steps::WaitFor{.id = "late", .timeout_secs = 2.0}, "ok"},
      {"never shown", steps::WaitFor{.id = "never", .timeout_secs = 0.2}, failed("no element \"never\"", true)},
      {"settled", steps::WaitIdle{}, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread([&] {
      PiecePipeline pipeline;
      const auto shown_now = Signal<bool>::create(false);
      pipeline.build(ShowPiece::when([shown_now] { return shown_now.get(); }, [] {
        return AnyPiece(dress(ButtonPiece(TextSource("Late"))).id("late"));
      }));
      shown_now.set(true);
      const auto started = std::chrono::steady_clock::now();
      std::future<orv_script_protocol::Response> answer = std::async(std::launch::async, [&] {
        return orv_script::StepRunner::run({.token = "t", .step = c.step});
      });
      // The UI loop: posted steps, flushes and layout, until the answer.
      while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) pipeline.settle();
      const orv_script_protocol::Response response = answer.get();
      EXPECT_EQ(shown(response), c.answer);
      if (!response.ok) {
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200)) << "before its deadline";
      }
      EXPECT_FALSE(response.main_thread_stalled);
    }).join();
  }
}

TEST(ScriptStepsModel, StepsAnswerAndActAsTheModelWhileTheFormChanges) {
  for_each_model_seed(100, [](std::uint64_t seed) { ScriptStepsModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
