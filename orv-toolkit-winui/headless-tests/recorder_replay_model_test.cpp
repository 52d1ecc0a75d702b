// What a user does to a live form, recorded by the action recorder, written
// as its script, read back and replayed by the step executor on a fresh copy
// of the form, leaves that copy as the user left the first: every signal and
// every button's clicks. The user clicks buttons, types texts holding
// quotes, line breaks, colons, '#', leading spaces and characters past
// ASCII, flips the switch, slides, picks a city and taps list rows. After
// every turn the recording holds what a plain model of the recorder's
// folding rules says, and its file reads back as exactly those steps.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/json/writer.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"
#include "yaml_reader.hpp"

namespace orv_toolkit_winui::headless::recorder_replay {
namespace {

namespace inputs = orv_pieces::inputs;
namespace steps = orv_script_protocol::steps;
namespace tc = orv_ui::test_control;
using orv_pieces::AnyPiece;
using orv_pieces::dress;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
using orv_script_protocol::Step;

const std::vector<std::string> kCities{"Lisbon", "Porto", "Faro"};
constexpr std::size_t kButtons = 3;
struct Stop {
  std::uint64_t key = 0;
  bool operator==(const Stop&) const = default;
};
using StopList = orv_pieces::structure::List<Stop, std::uint64_t>;

std::string shown(const Step& step) {
  return orv_json::to_json(*orv_script_protocol::serialize_step(step)).value_or("(unwritable)");
}
std::string shown(const std::vector<Step>& list) {
  std::string out;
  for (const Step& step : list) out += shown(step) + "\n";
  return out;
}

// Everything the user can change, as the signals hold it.
struct FormState {
  std::array<int, kButtons> clicks{};
  std::string name;
  bool on = false;
  double level = 0;
  std::string city;
  std::optional<std::uint64_t> stop;
  bool operator==(const FormState&) const = default;
};
std::string describe(const FormState& s) {
  return fmt::format("clicks {} {} {} name {} on {} level {} city {} stop {}", s.clicks[0], s.clicks[1],
                     s.clicks[2], orv_json::to_json(orv_json::Value(s.name)).value_or("?"), s.on, s.level, s.city,
                     s.stop ? fmt::format("{}", *s.stop) : "none");
}

// The form, built into a pipeline: buttons whose labels hold what a comment
// must not break on, a text field, a switch, a slider, a picker and a list.
class Form {
 public:
  Form(PiecePipeline& pipeline, const std::string& name) {
    for (auto& c : clicks_) c = Signal<int>::create(0);
    name_ = Signal<std::string>::create(name);
    on_ = Signal<bool>::create(false);
    level_ = Signal<double>::create(0);
    city_ = Signal<std::string>::create("Porto");
    stop_ = Signal<std::optional<std::uint64_t>>::create(std::nullopt);
    const std::string button_labels[kButtons] = {"Go \"now\"", "# 1: yes", "  Départ\n🙂  "};
    orv_pieces::containers::Children items;
    for (std::size_t i = 0; i < kButtons; ++i) {
      ButtonPiece button = ButtonPiece(TextSource(button_labels[i])).on_click([c = clicks_[i]] {
        c.set(c.get_untracked() + 1);
      });
      items.push_back(AnyPiece(dress(std::move(button)).id(fmt::format("go{}", i))));
    }
    items.push_back(AnyPiece(dress(inputs::TextFieldPiece(name_)).id("name")));
    items.push_back(AnyPiece(dress(inputs::TogglePiece{on_}).id("on")));
    items.push_back(AnyPiece(dress(inputs::SliderPiece{level_, 0, 10, std::nullopt}).id("level")));
    std::vector<inputs::PickerOption<std::string>> options;
    for (const std::string& city : kCities) options.push_back({city, TextSource(city)});
    items.push_back(AnyPiece(dress(inputs::PickerPiece<std::string>(std::move(options), city_)).id("city")));
    StopList stops([] { return std::vector<Stop>{{1}, {2}, {3}, {4}}; }, [](const Stop& s) { return s.key; },
                   [](const StopList::RowState& row) -> AnyPiece {
                     return LabelPiece(TextSource(fmt::format("Stop {}", row.item.get_untracked().key)));
                   });
    stops.selection = StopList::SelectionBinding{
        [s = stop_] { return s.get(); }, [s = stop_](std::optional<std::uint64_t> key) { s.set(key); },
        [](const std::uint64_t& key) { return orv_pieces::structure::key_hash_u64(key); }};
    items.push_back(AnyPiece(dress(std::move(stops)).size(std::nullopt, 120.0).id("stops")));
    orv_pieces::containers::StackPiece form;
    form.spacing = 4;
    form.items = std::move(items);
    pipeline.build(std::move(form));
    pipeline.pass_time();
  }

  FormState state() const {
    FormState s;
    for (std::size_t i = 0; i < kButtons; ++i) s.clicks[i] = clicks_[i].get_untracked();
    s.name = name_.get_untracked();
    s.on = on_.get_untracked();
    s.level = level_.get_untracked();
    s.city = city_.get_untracked();
    s.stop = stop_.get_untracked();
    return s;
  }

 private:
  std::array<Signal<int>, kButtons> clicks_;
  Signal<std::string> name_, city_;
  Signal<bool> on_;
  Signal<double> level_;
  Signal<std::optional<std::uint64_t>> stop_;
};

// The script's steps as a reader of the file finds them; none when it does
// not read as a flow of steps.
std::optional<std::vector<Step>> read_script(const std::string& text) {
  const std::optional<orv_json::Value> document = orv_script_protocol::testing::read_yaml(text);
  if (!document || !document->as_object()) return std::nullopt;
  const auto flow_member = document->as_object()->find("flow");
  if (flow_member == document->as_object()->end()) return std::nullopt;
  const orv_json::Value* flow = &flow_member->second;
  if (!flow->as_array()) return std::nullopt;
  std::vector<Step> read;
  for (const orv_json::Value& item : *flow->as_array()) {
    if (!item.as_object() || item.as_object()->size() != 1) return std::nullopt;
    const auto& [op, body] = *item.as_object()->begin();
    orv_json::Object members = body.as_object() ? *body.as_object() : orv_json::Object{};
    members.insert_or_assign("op", op);
    auto step = orv_script_protocol::read_step_from_value(orv_json::Value(std::move(members)));
    if (!step) return std::nullopt;
    read.push_back(std::move(*step));
  }
  return read;
}

// The elements the user acts on, found in the shim's tree.
struct Controls {
  std::vector<orv_ui::Element*> buttons;
  orv_ui::Element *field = nullptr, *toggle = nullptr, *slider = nullptr, *picker = nullptr;
};
Controls find_controls(PiecePipeline& pipeline) {
  Controls c;
  const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
    if (at.kind() == orv_ui::Kind::button) c.buttons.push_back(&at);
    if (at.kind() == orv_ui::Kind::text_box) c.field = &at;
    if (at.kind() == orv_ui::Kind::toggle_switch) c.toggle = &at;
    if (at.kind() == orv_ui::Kind::slider) c.slider = &at;
    if (at.kind() == orv_ui::Kind::combo_box) c.picker = &at;
    for (const auto& child : at.children()) self(self, *child);
  };
  walk(walk, *pipeline.window().content());
  return c;
}

class RecorderReplayModel {
 public:
  explicit RecorderReplayModel(std::uint64_t seed) : random_(seed), seed_(seed) {
    // The application's text the field starts with, which the user's
    // typing carries on: line breaks only come in that way.
    const char* names[] = {"", "Ana", "  two\nlines: #x \"q\"", "- item\n", "a\r\nb", "\n\n", "null", "   ",
                           "tail \n ", "x\n  - y: z", "yes\u2028no", "'", "|", "#"};
    first_name_ = names[pick(std::size(names))];
  }

  void run(int turns) {
    std::string script;
    FormState recorded;
    // Each on a thread of its own, which a trace does not cross.
    std::thread([&] {
      SCOPED_TRACE(fmt::format("seed {}, recording", seed_));
      record(turns, script, recorded);
    }).join();
    if (::testing::Test::HasFailure()) return;
    std::thread([&] {
      SCOPED_TRACE(fmt::format("seed {}, replay", seed_));
      replay(script, recorded);
    }).join();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) {
    done_ += what + "; ";
    if (done_.size() > 1500) done_.erase(0, done_.size() - 1200);
  }

  // The recorder's folding rules: a later text of the same field and a later
  // choice of the same picker stand in for the last step; nothing else does.
  void expect_step(Step step) {
    if (!expected_.empty() && expected_.back().index() == step.index()) {
      if (const auto* input = std::get_if<steps::Input>(&step);
          input && std::get<steps::Input>(expected_.back()).id == input->id) {
        expected_.back() = std::move(step);
        return;
      }
      if (const auto* select = std::get_if<steps::Select>(&step);
          select && std::get<steps::Select>(expected_.back()).id == select->id) {
        expected_.back() = std::move(step);
        return;
      }
    }
    expected_.push_back(std::move(step));
  }
  // A step the action may or may not record (a control told the value it
  // holds already may report it again): the recording's choice, when it
  // made that step.
  void maybe_step(Step step) {
    std::vector<Step> with = expected_;
    std::swap(with, expected_);
    expect_step(std::move(step));
    std::swap(with, expected_);
    const auto state = orv_script::script_thread_state().borrow();
    if (std::ranges::equal(state->recorder.steps(), with)) expected_ = std::move(with);
  }

  void user_action() {
    const FormState before = form_->state();
    switch (pick(7)) {
      case 0: {
        const std::size_t i = pick(kButtons);
        pipeline_->click(*controls_.buttons[i]);
        note(fmt::format("click go{}", i));
        expect_step(steps::Tap{.id = fmt::format("go{}", i), .repeat = 1});
        break;
      }
      case 1:
      case 2: {
        const char* pieces[] = {"a", "\"", "'", ": ", "#", " #x", "  lead", "\n", "\\", "é", "日本", "🙂", "- ",
                                "null", "yes", "1:20", "[", "{", "&", "*", "|", ">", "%", "@", "\t", "\r\n"};
        std::string text;
        for (std::size_t n = 1 + pick(3); n > 0; --n) text += pieces[pick(std::size(pieces))];
        pipeline_->click(*controls_.field);
        // At the end, over the whole text, or a letter taken away first.
        switch (pick(3)) {
          case 0: pipeline_->key(0x41, orv_ui::kModControl); break;
          case 1: pipeline_->key(orv_ui::kKeyEnd), pipeline_->key(orv_ui::kKeyBack); break;
          default: pipeline_->key(orv_ui::kKeyEnd); break;
        }
        if (pick(4) != 0) tc::inject_text(pipeline_->window(), text);
        pipeline_->settle();
        note("type " + orv_json::to_json(orv_json::Value(text)).value_or("?"));
        // What the field made of it is the field's business; the recording
        // holds what it now holds.
        const Step step = steps::Input{.id = "name", .text = form_->state().name};
        if (form_->state().name != before.name) expect_step(step);
        else maybe_step(step);  // a letter taken away and typed again
        break;
      }
      case 3:
        pipeline_->click(*controls_.toggle);
        note("flip");
        expect_step(steps::Toggle{.id = "on", .value = form_->state().on});
        break;
      case 4: {
        const double fraction = double(pick(11)) / 10;
        pipeline_->click(*controls_.slider, fraction);
        note(fmt::format("slide to {}", fraction));
        const Step step = steps::SetValue{.id = "level", .value = form_->state().level};
        if (form_->state().level != before.level) expect_step(step);
        else maybe_step(step);
        break;
      }
      case 5: {
        const std::int64_t index = std::int64_t(pick(kCities.size()));
        controls_.picker->set(orv_ui::Prop::selected_index, index);
        pipeline_->settle();
        note(fmt::format("pick {}", index));
        const Step step = steps::Select{.id = "city", .index = index};
        if (form_->state().city != before.city) expect_step(step);
        else maybe_step(step);
        break;
      }
      default: {
        ElementHandle* list = pipeline_->handle(stops_node_);
        std::vector<OrvWinuiVisibleCell> cells(8);
        cells.resize(std::size_t(std::max(orv_winui_list_cells_visible(list, cells.data(), 8), 0)));
        if (cells.empty()) break;
        const OrvWinuiVisibleCell cell = cells[pick(cells.size())];
        pipeline_->pass_time();
        if (!pipeline_->tap(*shim::element_of(cell.cell))) break;
        pipeline_->settle();
        note(fmt::format("tap stop row {}", cell.row));
        const Step step = steps::Select{.id = "stops", .index = cell.row};
        if (form_->state().stop != before.stop) expect_step(step);
        else maybe_step(step);
        break;
      }
    }
  }

  void check_recording(const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<Step> recorded;
    {
      const auto state = orv_script::script_thread_state().borrow();
      recorded.assign(state->recorder.steps().begin(), state->recorder.steps().end());
    }
    EXPECT_EQ(shown(recorded), shown(expected_)) << done_;
    const std::string text = orv::testing::file_contents(path_);
    const std::optional<std::vector<Step>> read = read_script(text);
    ASSERT_TRUE(read) << "the script does not read:\n" << text;
    EXPECT_EQ(shown(*read), shown(recorded)) << text;
  }

  void record(int turns, std::string& script, FormState& recorded) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    Form form(pipeline, first_name_);
    form_ = &form;
    controls_ = find_controls(pipeline);
    ASSERT_EQ(controls_.buttons.size(), kButtons);
    ASSERT_TRUE(controls_.field && controls_.toggle && controls_.slider && controls_.picker);
    stops_node_ = *orv_core::shell::with_tree([](orv_core::tree::NodeOps& t) { return t.find_by_element_id("stops"); });
    orv_script::ActionRecorder::start(path_);
    pipeline.run_turns(turns, [this] { user_action(); }, [this](const std::string& when) { check_recording(when); });
    script = orv::testing::file_contents(path_);
    recorded = form.state();
  }

  void replay(const std::string& script, const FormState& recorded) {
    PiecePipeline pipeline;
    Form form(pipeline, first_name_);
    const std::optional<std::vector<Step>> read = read_script(script);
    ASSERT_TRUE(read) << script;
    // The replay is recorded too, as the steps the script server runs are.
    orv_script::ActionRecorder::start(folder_ / "replayed.yaml");
    std::uint32_t sequence = 0;
    for (const Step& step : *read) {
      const orv_script_protocol::Response answer = orv_script::run_step_on_ui_thread(step, ++sequence);
      EXPECT_TRUE(answer.ok) << shown(step) << ": " << answer.error.value_or("");
      pipeline.settle();
    }
    EXPECT_EQ(describe(form.state()), describe(recorded)) << "replayed\n" << script << "\nafter: " << done_;
    const auto state = orv_script::script_thread_state().borrow();
    EXPECT_EQ(shown({state->recorder.steps().begin(), state->recorder.steps().end()}), shown(*read))
        << "the replay records another script";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  orv::testing::TempFolder folder_{"orv-recorder-replay"};
  std::filesystem::path path_ = folder_ / "flow.yaml";
  PiecePipeline* pipeline_ = nullptr;
  Form* form_ = nullptr;
  Controls controls_;
  orv_core::tree::NodeId stops_node_;
  std::vector<Step> expected_;
  std::string first_name_;
  std::string done_;
};

TEST(RecorderReplayModel, AReplayedRecordingLeavesAFreshFormAsTheUserLeftTheFirst) {
  // The action log's lines are only of interest when something failed.
  ::testing::internal::CaptureStdout();
  for_each_model_seed(40, [](std::uint64_t seed) { RecorderReplayModel(seed).run(40); });
  const std::string printed = ::testing::internal::GetCapturedStdout();
  if (::testing::Test::HasFailure()) std::fputs(printed.c_str(), stdout);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::recorder_replay
