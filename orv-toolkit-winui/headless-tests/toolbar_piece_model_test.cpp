// Toolbar items as pieces install them, through the shell's toolbar model,
// this backend and the real shim, kept in step with a plain model: groups of
// items come and go in the main window and in further windows, are rebuilt
// in a new order, relabelled, enabled, disabled and checked, some of it in
// one batch and some from inside an item's own action, while the user
// clicks buttons, flips toggles and picks menu entries on the native bar or
// in its "…" menu and windows open and close. After every settled turn each window's bar shows
// the model's items in order with their labels, enabled and checked states,
// and exactly the actions the model expects have run, in order.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/shell/shell_services.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/toolbar/toolbar_entries.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/menu.hpp"
#include "piece_pipeline.hpp"
#include "toolbar.hpp"

namespace orv_toolkit_winui::headless::toolbar_turns {
namespace {

namespace core = orv_core::toolbar;
namespace windows = orv_core::windows;
namespace shim_toolbar = orv_toolkit_xaml_sys::shim;
using orv_core::tree::NodeId;
using orv_pieces::menus::MenuEntry;
using orv_pieces::sources::FlagSource;
using orv_pieces::sources::TextSource;
using orv_pieces::toolbar::ToolbarEntry;
using orv_reactive::Scope;
using orv_reactive::Signal;
using Kind = ToolbarEntry::Kind;

// What a button's action does besides being counted.
enum class Effect { None, RelabelSelf, DisableSelf, FlipAToggle, RemoveOwnGroup, RebuildOwnGroup, AddAGroup };
constexpr int kEffects = 7;

struct Item {
  std::string id;
  Kind kind = Kind::Button;
  core::ToolbarPlacement placement = core::ToolbarPlacement::Automatic;
  std::string label;
  bool enabled = true;
  bool checked = false;
  Effect effect = Effect::None;
  std::vector<std::string> entries;  // a menu's, a picker's choices
  std::uint64_t selected = 0;        // a picker's
  // The application's state the pieces read.
  Signal<std::string> label_signal;
  Signal<std::uint8_t> enabled_signal;
  Signal<bool> checked_signal;
  Signal<std::uint64_t> selected_signal;
};
using ItemPtr = std::shared_ptr<Item>;

struct Group {
  std::uint64_t serial = 0;  // install order, so registration order
  NodeId owner;
  NodeId window;
  Scope scope;
  std::vector<ItemPtr> items;
};

struct Win {
  NodeId root;
  void* record = nullptr;
  Scope scope;
};

int rank(core::ToolbarPlacement placement) { return core::placement_rank(placement); }

class ToolbarPieceModel {
 public:
  explicit ToolbarPieceModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_xaml_set_menu_handler(on_menu_command);
    orv_xaml_set_toolbar_search_handler(on_toolbar_search);
    state_scope_ = orv_reactive::with_scope(Scope::root(), [] { return Scope::new_child(); });
    windows::register_main_window(pipeline.root(), pipeline.scope());
    // After the layout, before the turn's synchronisation.
    orv_reactive::Runtime::current().add_turn_end_hook([this] {
      if (auto click = std::exchange(at_turn_end_, nullptr)) click();
    });
    // Menu commands and toolbar events reach the shell as in the application.
    orv_core::shell::install_shell_services();
    windows_.push_back({pipeline.root(), pipeline.backend().main_window, pipeline.scope()});
    for (int i = 0; i < 3; ++i) add_group(windows_[0].root);
    pipeline.settle();
    pipeline.run_turns(turns, [&] { turn(); }, [&](const std::string& when) { check(when); });
    while (windows_.size() > 1) close_window(windows_.back().root);
    for (const auto& g : groups_) g->scope.dispose();
    groups_.clear();
    state_scope_.dispose();
    pipeline_ = nullptr;
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }

  // The application's side of a turn, or the user's.
  void turn() {
    switch (pick(12)) {
      case 0: if (groups_.size() < 8) add_group(any_window()); break;
      case 1: if (!groups_.empty()) remove_group(groups_[pick(groups_.size())]->serial); break;
      case 2: if (!groups_.empty()) rebuild_group(groups_[pick(groups_.size())]->serial); break;
      case 3: batch(); break;
      case 4: if (windows_.size() < 3) open_window(); break;
      case 5: if (windows_.size() > 1 && chance(50)) close_window(windows_[1 + pick(windows_.size() - 1)].root); break;
      case 6: case 7: user_invokes(When::Now); break;
      case 8: {
        // The click arrives while the shell holds the tree, so the shell's
        // next native call (a send, or a synchronisation's) runs its action.
        const ItemPtr clicked = user_invokes(When::TreeBusy);
        change_one(clicked);
        break;
      }
      default: change_one(); break;
    }
  }

  NodeId any_window() { return windows_[pick(windows_.size())].root; }

  std::vector<ItemPtr> all_items() const {
    std::vector<ItemPtr> all;
    for (const auto& g : groups_) all.insert(all.end(), g->items.begin(), g->items.end());
    return all;
  }

  void relabel(Item& item) {
    item.label = fmt::format("{} v{}", item.id, next_label_++);
    item.label_signal.set(item.label);
  }
  void set_enabled(Item& item, bool on) {
    item.enabled = on;
    item.enabled_signal.set(on ? 1 : 0);
  }
  // The signal may hold an index past the choices: the bar shows the last.
  void select(Item& item, std::uint64_t index) {
    item.selected_signal.set(index);
    item.selected = std::min<std::uint64_t>(index, item.entries.size() - 1);
  }
  void set_checked(Item& item, bool on) {
    item.checked = on;
    item.checked_signal.set(on);
  }

  // One change of the application to one item.
  void change_one(const ItemPtr& not_this = nullptr) {
    const std::vector<ItemPtr> all = all_items();
    if (all.empty()) return;
    Item& item = *all[pick(all.size())];
    if (&item == not_this.get()) return;
    switch (pick(3)) {
      case 0: relabel(item); break;
      case 1: set_enabled(item, !item.enabled); break;
      default:
        if (item.kind == Kind::BoundToggle) set_checked(item, !item.checked);
        else if (item.kind == Kind::Picker) select(item, pick(item.entries.size() + 1));
        else relabel(item);
        break;
    }
  }

  // Several changes, a group coming or going among them, in one batch.
  // A click that arrives while the shell holds the tree runs when the shell
  // next calls the native side: a send, or, arriving as the turn ends, the
  // synchronisation the batch asked for. Its own group stays, so its action
  // is there to run.
  void batch() {
    orv_reactive::batch([&] {
      const ItemPtr clicked = chance(40) ? user_invokes(chance(50) ? When::TreeBusy : When::AtTurnEnd) : nullptr;
      const auto other_group = [&]() -> std::optional<std::uint64_t> {
        const Group& g = *groups_[pick(groups_.size())];
        if (clicked && std::ranges::find(g.items, clicked) != g.items.end()) return std::nullopt;
        return g.serial;
      };
      for (int n = 2 + int(pick(4)); n > 0; --n) {
        if (chance(15) && groups_.size() < 8) add_group(any_window());
        else if (chance(10) && !groups_.empty()) {
          if (auto g = other_group()) remove_group(*g);
        } else if (chance(15) && !groups_.empty()) {
          if (auto g = other_group()) rebuild_group(*g);
        } else change_one(clicked);
      }
    });
  }

  ItemPtr new_item() {
    auto item = std::make_shared<Item>();
    item->id = fmt::format("i{}", next_item_++);
    static constexpr Kind kinds[] = {Kind::Button, Kind::Button, Kind::Button, Kind::BoundToggle,
                                     Kind::Menu,   Kind::Picker, Kind::Separator};
    item->kind = kinds[pick(std::size(kinds))];
    static constexpr core::ToolbarPlacement placements[] = {
        core::ToolbarPlacement::Automatic, core::ToolbarPlacement::Automatic, core::ToolbarPlacement::Primary,
        core::ToolbarPlacement::Secondary};
    item->placement = placements[pick(std::size(placements))];
    // A picker among the secondary commands is a menu of its own.
    if (item->kind == Kind::Picker && item->placement == core::ToolbarPlacement::Secondary)
      item->placement = core::ToolbarPlacement::Primary;
    item->label = item->kind == Kind::Separator ? "" : fmt::format("{} v{}", item->id, next_label_++);
    item->enabled = !chance(15);
    item->checked = chance(50);
    item->effect = Effect(pick(kEffects));
    if (item->kind == Kind::Menu || item->kind == Kind::Picker)
      for (std::size_t n = 1 + pick(3); n > 0; --n) item->entries.push_back(fmt::format("{} e{}", item->id, item->entries.size()));
    // The application's state outlives the scopes that show it.
    orv_reactive::with_scope(state_scope_, [&] {
      item->label_signal = Signal<std::string>::create(item->label);
      item->enabled_signal = Signal<std::uint8_t>::create(item->enabled ? 1 : 0);
      item->checked_signal = Signal<bool>::create(item->checked);
      item->selected_signal = Signal<std::uint64_t>::create(item->selected);
    });
    return item;
  }

  ToolbarEntry entry_of(const ItemPtr& item, std::uint64_t serial) {
    ToolbarEntry e;
    e.id = item->id;
    e.kind = item->kind;
    e.placement = item->placement;
    if (item->kind != Kind::Separator)
      e.label = TextSource::computed([s = item->label_signal] { return s.get(); });
    e.enabled = FlagSource::computed([s = item->enabled_signal] { return s.get(); });
    const std::weak_ptr<Item> weak = item;
    switch (item->kind) {
      case Kind::Button:
        e.action = [this, weak, serial] {
          if (const ItemPtr it = weak.lock()) clicked(*it, serial);
        };
        break;
      case Kind::BoundToggle:
        e.bound = item->checked_signal;
        e.on_toggle = [this, id = item->id](bool on) { ran_.push_back(fmt::format("{} {}", id, on ? "on" : "off")); };
        break;
      case Kind::Picker:
        for (const std::string& choice : item->entries) e.choices.push_back(TextSource(choice));
        e.selection = item->selected_signal;
        e.on_pick = [this, id = item->id](std::uint64_t i) { ran_.push_back(fmt::format("{} pick {}", id, i)); };
        break;
      case Kind::Menu:
        for (const std::string& title : item->entries)
          e.menu.push_back(MenuEntry::item(title, [this, title] { ran_.push_back(title); }));
        break;
      default: break;
    }
    return e;
  }

  // A button's action: counted, then its effect, as the application would.
  void clicked(Item& item, std::uint64_t serial) {
    ran_.push_back(item.id);
    switch (item.effect) {
      case Effect::None: break;
      case Effect::RelabelSelf: relabel(item); break;
      case Effect::DisableSelf: set_enabled(item, false); break;
      case Effect::FlipAToggle:
        for (const ItemPtr& other : all_items())
          if (other->kind == Kind::BoundToggle) {
            set_checked(*other, !other->checked);
            break;
          }
        break;
      case Effect::RemoveOwnGroup: remove_group(serial); break;
      case Effect::RebuildOwnGroup: rebuild_group(serial); break;
      case Effect::AddAGroup: if (groups_.size() < 8) add_group(windows_[0].root); break;
    }
  }

  void install(Group& group) {
    const Win& win = *std::ranges::find(windows_, group.window, &Win::root);
    group.scope = orv_reactive::with_scope(win.scope, [] { return Scope::new_child(); });
    std::vector<ToolbarEntry> entries;
    for (const ItemPtr& item : group.items) entries.push_back(entry_of(item, group.serial));
    core::set_current_window(group.window);
    orv_reactive::with_scope(group.scope, [&] {
      if (chance(50)) orv_pieces::toolbar::toolbar_install(group.owner, std::move(entries));
      else orv_pieces::toolbar::toolbar_install(group.owner, [entries] { return entries; });
    });
    core::set_current_window(std::nullopt);
  }

  void add_group(NodeId window) {
    auto group = std::make_shared<Group>();
    group->serial = next_serial_++;
    group->owner = NodeId{std::uint32_t(1000 + group->serial), 1};
    group->window = window;
    for (std::size_t n = 1 + pick(3); n > 0; --n) group->items.push_back(new_item());
    install(*group);
    groups_.push_back(std::move(group));
  }

  std::vector<std::shared_ptr<Group>>::iterator find_group(std::uint64_t serial) {
    return std::ranges::find_if(groups_, [&](const auto& g) { return g->serial == serial; });
  }

  void remove_group(std::uint64_t serial) {
    auto found = find_group(serial);
    if (found == groups_.end()) return;
    const std::shared_ptr<Group> group = *found;
    groups_.erase(found);
    group->scope.dispose();
  }

  // The same items, shuffled, installed afresh: the group now comes last.
  void rebuild_group(std::uint64_t serial) {
    auto found = find_group(serial);
    if (found == groups_.end()) return;
    std::shared_ptr<Group> group = *found;
    groups_.erase(found);
    group->scope.dispose();
    // Rebuilt from state that changed meanwhile.
    if (chance(50)) {
      Item& item = *group->items[pick(group->items.size())];
      if (item.kind == Kind::BoundToggle) set_checked(item, !item.checked);
      else set_enabled(item, !item.enabled);
    }
    std::ranges::shuffle(group->items, random_);
    if (chance(30)) group->items.push_back(new_item());
    group->serial = next_serial_++;
    install(*group);
    groups_.push_back(std::move(group));
  }

  void open_window() {
    const auto [root, native, scope] = pipeline_->open_second_window(900, 400);
    windows_.push_back({root, pipeline_->backend().windows.back().window, scope});
    for (std::size_t n = pick(3); n > 0; --n) add_group(root);
  }

  void close_window(NodeId root) {
    std::erase_if(groups_, [&](const auto& g) { return g->window == root; });
    std::erase_if(windows_, [&](const Win& w) { return w.root == root; });
    windows::close_window_now(root);
  }

  // The model's bar of a window: its groups in install order, their items
  // by placement.
  std::vector<ItemPtr> bar_of(NodeId window) const {
    std::vector<std::shared_ptr<Group>> shown;
    for (const auto& g : groups_)
      if (g->window == window) shown.push_back(g);
    std::ranges::sort(shown, {}, &Group::serial);
    std::vector<ItemPtr> bar;
    for (const auto& g : shown) bar.insert(bar.end(), g->items.begin(), g->items.end());
    std::ranges::stable_sort(bar, {}, [](const ItemPtr& i) { return rank(i->placement); });
    return bar;
  }

  // The user clicks an enabled button, flips an enabled toggle or picks an
  // entry of an enabled menu, on the native bar of its window.
  enum class When { Now, TreeBusy, AtTurnEnd };

  ItemPtr user_invokes(When when) {
    const auto click = [this, when](orv_ui::Element& e, auto how) {
      const auto busy = [&e, how] { orv_core::shell::with_tree([&](orv_core::tree::NodeOps&) { how(e); }); };
      if (when == When::Now) how(e);
      else if (when == When::TreeBusy) busy();
      else at_turn_end_ = busy;
    };
    std::vector<std::pair<ItemPtr, const Win*>> live;
    for (const Win& w : windows_)
      for (const ItemPtr& item : bar_of(w.root))
        if (item->enabled && item->kind != Kind::Separator) live.emplace_back(item, &w);
    if (live.empty()) return nullptr;
    const auto [item, win] = live[pick(live.size())];
    orv_ui::Element* e = shim_toolbar::toolbar_item(win->record, item->id.c_str());
    EXPECT_NE(e, nullptr) << item->id << " is not on the native bar";
    if (e == nullptr) return nullptr;
    if (item->kind == Kind::BoundToggle) {
      expected_.push_back(fmt::format("{} {}", item->id, item->checked ? "off" : "on"));
      item->checked = !item->checked;
      click(*e, [on = item->checked](orv_ui::Element& t) { t.set(orv_ui::Prop::is_checked, on); });
      return item;
    }
    if (item->kind == Kind::Picker) {
      // Another segment than the chosen one.
      if (item->entries.size() < 2) return nullptr;
      const std::size_t chosen = (item->selected + 1 + pick(item->entries.size() - 1)) % item->entries.size();
      if (chosen == item->selected) return nullptr;
      expected_.push_back(fmt::format("{} pick {}", item->id, chosen));
      item->selected = chosen;
      orv_ui::Element* segment = segments_of(*e).at(chosen);
      click(*segment, [](orv_ui::Element& t) { t.set(orv_ui::Prop::is_checked, true); });
      return item;
    }
    if (item->kind == Kind::Button) {
      expected_.push_back(item->id);
      click(*e, press);
      return item;
    }
    // A menu in the overflow or among the secondary commands opens from
    // its row in the "…" menu.
    orv_ui::Window& native = *shim::window_of(win->record);
    if (e->window() == &native && e->is_shown_in_tree()) {
      press(*e);
    } else {
      orv_ui::CommandBar* bar = shim_toolbar::toolbar_of(win->record);
      EXPECT_NE(bar, nullptr);
      if (bar == nullptr) return nullptr;
      press(bar->more_button());
      const std::vector<orv_ui::Element*> open = native.open_popups();
      EXPECT_EQ(open.size(), 1u) << "the overflow menu did not open";
      if (open.size() != 1) return nullptr;
      const std::vector<orv_ui::MenuRow> rows = orv_ui::menu_rows(*open[0]);
      const auto row = std::ranges::find_if(rows, [&](const orv_ui::MenuRow& r) { return r.entry->text == item->label; });
      EXPECT_NE(row, rows.end()) << item->id << " is not in the overflow menu";
      if (row == rows.end()) return nullptr;
      EXPECT_TRUE(orv_ui::choose_menu_row(*open[0], std::size_t(row - rows.begin())));
    }
    const std::vector<orv_ui::Element*> popups = native.open_popups();
    EXPECT_EQ(popups.size(), 1u) << item->id << "'s menu did not open";
    if (popups.size() != 1) return nullptr;
    const std::size_t chosen = pick(item->entries.size());
    click(*popups[0], [chosen](orv_ui::Element& menu) { EXPECT_TRUE(orv_ui::choose_menu_row(menu, chosen)); });
    expected_.push_back(item->entries[chosen]);
    return item;
  }

  // An inline picker's segments: toggles in a panel inside its holder.
  static std::vector<orv_ui::Element*> segments_of(orv_ui::Element& holder) {
    std::vector<orv_ui::Element*> out;
    if (orv_ui::Element* panel = holder.child())
      for (const auto& toggle : panel->children()) out.push_back(toggle.get());
    return out;
  }

  static void press(orv_ui::Element& e) {
    orv_ui::EventArgs args{orv_ui::Event::click, &e, false, {}};
    e.invoke_handlers(args);
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    if (ran_ != expected_) {
      const auto tail = [](const std::vector<std::string>& v) {
        return fmt::format("{}", fmt::join(v.end() - std::ptrdiff_t(std::min<std::size_t>(v.size(), 6)), v.end(), ", "));
      };
      ADD_FAILURE() << "the actions that ran end " << tail(ran_) << "; the model's end " << tail(expected_);
    }
    for (const Win& w : windows_) {
      const std::vector<ItemPtr> bar = bar_of(w.root);
      std::vector<std::string> want, shown;
      for (const ItemPtr& item : bar) {
        want.push_back(item->id);
        EXPECT_EQ(item->checked_signal.get_untracked(), item->checked) << item->id;
      }
      orv_ui::CommandBar* native = shim_toolbar::toolbar_of(w.record);
      if (native != nullptr)
        for (int container : {1, 2})
          for (const orv_ui::Command& command : native->commands(container))
            for (const ItemPtr& item : bar)
              if (shim_toolbar::toolbar_item(w.record, item->id.c_str()) == command.element.get())
                shown.push_back(item->id);
      const std::size_t commands = native ? native->commands(1).size() + native->commands(2).size() : 0;
      ASSERT_EQ(shown, want) << "the bar of window " << w.root.index;
      ASSERT_EQ(commands, want.size()) << "commands the model does not know";
      if (native != nullptr) check_overflow_menu(*native, w.record, bar);
      for (const ItemPtr& item : bar) {
        const orv_ui::Element* e = shim_toolbar::toolbar_item(w.record, item->id.c_str());
        if (item->kind == Kind::Separator) continue;
        if (item->kind == Kind::Picker) {
          EXPECT_EQ(item->selected_signal.get_untracked() >= item->entries.size() - 1 ? item->entries.size() - 1
                                                                                    : item->selected_signal.get_untracked(),
                    item->selected) << item->id;
          const std::vector<orv_ui::Element*> segments = segments_of(const_cast<orv_ui::Element&>(*e));
          ASSERT_EQ(segments.size(), item->entries.size()) << item->id;
          for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i]->get_bool(orv_ui::Prop::is_checked), i == item->selected) << item->id << " segment " << i;
            EXPECT_EQ(segments[i]->is_enabled_in_tree(), item->enabled) << item->id << " segment " << i;
          }
          continue;
        }
        EXPECT_EQ(e->get_bool(orv_ui::Prop::is_enabled), item->enabled) << item->id;
        if (item->kind == Kind::BoundToggle) {
          EXPECT_EQ(e->get_bool(orv_ui::Prop::is_checked), item->checked) << item->id;
        }
        const orv_ui::Element* content = e->child();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(texts_under(*content), item->label) << item->id;
        for (int container : {1, 2})
          for (const orv_ui::Command& command : native->commands(container))
            if (command.element.get() == e) {
              EXPECT_EQ(command.label, item->label) << item->id;
            }
      }
    }
  }

  // The "…" menu: the commands that left the bar, then the secondary ones,
  // each row with its item's label and enabled state.
  static void check_overflow_menu(orv_ui::CommandBar& native, void* record, const std::vector<ItemPtr>& bar) {
    std::vector<const orv_ui::Command*> listed;
    const std::vector<orv_ui::Element*> gone = native.overflowed();
    for (const orv_ui::Command& c : native.commands(1))
      if (std::ranges::find(gone, c.element.get()) != gone.end()) listed.push_back(&c);
    for (const orv_ui::Command& c : native.commands(2)) listed.push_back(&c);
    const orv_ui::Ref<orv_ui::Element> menu = native.overflow_menu();
    std::vector<orv_ui::MenuRow> rows = orv_ui::menu_rows(*menu);
    std::erase_if(rows, [](const orv_ui::MenuRow& r) { return r.entry->type == orv_ui::MenuEntry::Type::separator; });
    ASSERT_EQ(rows.size(), listed.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const ItemPtr& item : bar)
        if (item->kind != Kind::Separator && listed[i]->element.get() == shim_toolbar::toolbar_item(record, item->id.c_str())) {
          EXPECT_EQ(rows[i].entry->text, item->label) << item->id << " in the overflow";
          EXPECT_EQ(rows[i].entry->enabled, item->enabled) << item->id << " in the overflow";
        }
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  Scope state_scope_;
  std::vector<Win> windows_;
  std::vector<std::shared_ptr<Group>> groups_;
  std::uint64_t next_serial_ = 1, next_item_ = 1, next_label_ = 1;
  std::vector<std::string> ran_, expected_;
  std::function<void()> at_turn_end_;
};

TEST(ToolbarPieceModel, EveryWindowsBarShowsTheModelsItemsAndRunsTheirActionsAfterEachTurn) {
  for_each_model_seed(100, [&](std::uint64_t seed) { ToolbarPieceModel(seed).run(150); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::toolbar_turns
