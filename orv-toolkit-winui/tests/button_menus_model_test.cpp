// Buttons that show a menu instead of clicking, over the recording shim,
// kept in step with a plain model while the tree gives buttons menu
// builders, replaces and drops them and removes buttons, and the user
// clicks. A builder may, while it builds, drop or replace its own menu,
// give another button a menu, or remove its own button or another; what a
// builder holds may, as it is released, drop another button's menu. After
// every step: a click on a button without a menu reaches the shell once
// and shows nothing; a click on one with a menu runs its builder once and
// shows what it built at that button, unless the builder left it without
// a menu or removed it, or built nothing; every builder is released once
// nothing holds it any more; no call reaches a released handle; at the
// end every handle made is released and the registries are empty.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::AnyValue;
using orv_core::menu::MenuItems;
using orv_core::tree::NodeId;
using Builder = std::shared_ptr<const std::function<MenuItems()>>;

class ButtonMenusModel {
 public:
  explicit ButtonMenusModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) {
      EXPECT_EQ(event.kind, kind::click);
      EXPECT_TRUE(buttons_.contains(context)) << "a click for a removed button";
      clicks_.push_back(context);
    });
    watch_.on_call = [this](const orv::testing::FakeCall& call) {
      if (call.entry == "orv_xaml_show_context_menu") shown_.emplace_back(call.element, call.text(1).value_or(""));
    };
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string what = step();
      check(fmt::format("{} at step {}", what, i));
    }
    finish();
  }

 private:
  // What a builder does while it builds.
  enum class Act { nothing, drop_own, replace_own, menu_for_other, remove_own, remove_other };
  struct Button {
    ElementHandle* element = nullptr;
    std::optional<std::size_t> builder;  // the model's builder it shows
  };
  // Released with the builder; may drop another button's menu as it goes.
  struct Token {
    ButtonMenusModel* model;
    std::size_t id;
    std::optional<ContextWord> drops;
    ~Token() {
      ++model->released_[id];
      if (drops) model->drop_menu(*drops);
    }
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  std::optional<ContextWord> random_button(std::optional<ContextWord> besides = std::nullopt) {
    std::vector<ContextWord> words;
    for (const auto& [word, button] : buttons_)
      if (word != besides) words.push_back(word);
    if (words.empty()) return std::nullopt;
    return words[pick(words.size())];
  }

  void make_button() {
    const ContextWord word = NodeId{1, next_index_++}.to_word();
    orv_core::tree::ButtonProps props;
    props.title = fmt::format("button {}", word & 0xFFFFFFFF);
    buttons_[word].element = element_of(backend_.create_view("orv.button", AnyValue::of(props), word));
  }

  Builder make_builder(ContextWord owner) {
    const std::size_t id = made_++;
    MenuItems items;
    const std::size_t count = pick(3);
    for (std::size_t i = 0; i < count; ++i) {
      orv_core::menu::MenuCommand command;
      command.title = fmt::format("entry {} of {}", i, id);
      command.action = id * 10 + i;
      items.push_back(orv_core::menu::MenuItem::command(std::move(command)));
    }
    orv_core::menu::write_menu_lines(items, texts_[id]);
    const Act act = chance(2) ? Act::nothing : static_cast<Act>(pick(6));
    auto token = std::shared_ptr<Token>(new Token{this, id, chance(4) ? random_button(owner) : std::nullopt});
    builds_[id] = 0;
    return std::make_shared<const std::function<MenuItems()>>([this, id, owner, items, act, token] {
      ++builds_[id];
      acted(owner, act);
      // What the button has once its menu is built decides what shows.
      const auto it = buttons_.find(owner);
      still_has_menu_ = it != buttons_.end() && it->second.builder.has_value();
      return items;
    });
  }

  // The builder's own doing, during the click that runs it.
  void acted(ContextWord owner, Act act) {
    switch (act) {
      case Act::nothing: return;
      case Act::drop_own: drop_menu(owner); return;
      case Act::replace_own: give_menu(owner); return;
      case Act::menu_for_other:
        if (const auto other = random_button(owner)) give_menu(*other);
        return;
      case Act::remove_own: remove_button(owner); return;
      case Act::remove_other:
        if (const auto other = random_button(owner)) remove_button(*other);
        return;
    }
  }

  void give_menu(ContextWord word) {
    const auto it = buttons_.find(word);
    if (it == buttons_.end()) return;
    Builder builder = make_builder(word);
    it->second.builder = made_ - 1;
    backend_.set_context_menu_provider(handle_of(it->second.element), NodeId::from_word(word), builder);
  }

  void drop_menu(ContextWord word) {
    const auto it = buttons_.find(word);
    if (it == buttons_.end()) return;
    it->second.builder.reset();
    backend_.set_context_menu_provider(handle_of(it->second.element), NodeId::from_word(word), nullptr);
  }

  void remove_button(ContextWord word) {
    const auto it = buttons_.find(word);
    if (it == buttons_.end()) return;
    ElementHandle* element = it->second.element;
    buttons_.erase(it);
    backend_.forget_view(element);
  }

  void click(ContextWord word) {
    const Button before = buttons_.at(word);
    const std::size_t clicks = clicks_.size();
    const std::size_t shown = shown_.size();
    std::map<std::size_t, int> builds_before = builds_;
    on_button_click(word);
    watch_.catch_up();
    if (!before.builder) {
      EXPECT_EQ(clicks_.size(), clicks + 1) << "a button without a menu clicks";
      EXPECT_EQ(shown_.size(), shown);
      return;
    }
    EXPECT_EQ(clicks_.size(), clicks) << "a button with a menu does not click";
    EXPECT_EQ(builds_[*before.builder], builds_before[*before.builder] + 1) << "its builder ran once";
    // Shown at the button when it still had a menu there once the entries
    // were built, and there are some; what went as the click let go of the
    // builder comes after.
    const bool expect_shown = still_has_menu_ && built_entries(*before.builder);
    ASSERT_EQ(shown_.size(), shown + (expect_shown ? 1 : 0));
    if (expect_shown) {
      EXPECT_EQ(shown_.back().first, before.element);
      EXPECT_EQ(shown_.back().second, entries_text(*before.builder));
    }
  }

  bool built_entries(std::size_t id) const { return !entries_text(id).empty(); }
  std::string entries_text(std::size_t id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
  }

  std::string step() {
    switch (pick(8)) {
      case 0:
      case 1:
        if (buttons_.size() >= 5) return "no more buttons";
        make_button();
        return "make a button";
      case 2:
      case 3:
        if (const auto word = random_button()) give_menu(*word);
        return "give a button a menu";
      case 4:
        if (const auto word = random_button()) drop_menu(*word);
        return "drop a button's menu";
      case 5:
        if (const auto word = random_button()) remove_button(*word);
        return "remove a button";
      default:
        if (const auto word = random_button()) click(*word);
        return "click a button";
    }
  }

  void check(const std::string& where) {
    SCOPED_TRACE(where);
    watch_.catch_up();
    EXPECT_EQ(watch_.misuses(), std::vector<std::string>{});
    // A builder is held while its button shows it, and released once.
    std::map<std::size_t, bool> held;
    for (const auto& [word, button] : buttons_)
      if (button.builder) held[*button.builder] = true;
    for (std::size_t id = 0; id < made_; ++id) {
      const int released = released_.contains(id) ? released_.at(id) : 0;
      EXPECT_EQ(released, held.contains(id) ? 0 : 1) << "builder " << id;
    }
  }

  void finish() {
    while (!buttons_.empty()) remove_button(buttons_.begin()->first);
    set_event_sink(std::nullopt);
    check("at the end");
    EXPECT_EQ(shim_.live_handles(), std::vector<ElementHandle*>{});
    EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
    EXPECT_TRUE(button_menus().menus.borrow()->empty());
  }

  orv::testing::LogCapture quiet_;
  orv::testing::FakeShim shim_;
  testing::ShimWatch watch_{shim_};
  WinuiBackend backend_{{}};
  std::mt19937_64 random_;
  std::map<ContextWord, Button> buttons_;
  std::vector<ContextWord> clicks_;
  std::vector<std::pair<ElementHandle*, std::string>> shown_;
  std::map<std::size_t, int> builds_;
  std::map<std::size_t, int> released_;
  std::map<std::size_t, std::string> texts_;  // the menu lines each builder's entries make
  bool still_has_menu_ = false;
  std::size_t made_ = 0;
  std::uint32_t next_index_ = 1;
};

TEST(ButtonMenusModel, MenusShowWhatTheirBuildersBuild) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    ButtonMenusModel(seed).run(300);
  });
}

}  // namespace
}  // namespace orv_toolkit_winui
