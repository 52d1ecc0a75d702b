// The shell's commands from outside its windows, over the real shim, kept
// in step with a plain model: tray icons shown, changed and removed, their
// menus chosen from (the tray's quit among them) and their primary clicks;
// menu actions registered (some owned by a window), replaced, removed and
// dispatched by id, stale ids and ids never handed out included; launcher
// shortcuts with hostile titles and keys set, sent as the jump list and
// used; and command lines forwarded by a second instance, while windows
// are open or, kept running, with none. An action may remove itself or
// drop its own tray entries while it runs. After every settled turn: each
// icon shows its tooltip or is gone, the last menu shown holds the model's
// entries, exactly the model's actions ran, the jump list holds the
// model's tasks, exactly the model's URLs were opened, the registered
// windows are those open and the application ended exactly when it should.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "piece_pipeline.hpp"
#include "platform/os/shell.hpp"

namespace orv_toolkit_winui::headless::tray_turns {
namespace {

namespace menu = orv_core::menu;
namespace shell = orv_core::shell;
namespace status = orv_core::status;
namespace windows = orv_core::windows;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using status::KeepRunning;

// Besides recording its label, an action may do one more thing as it runs. DropFromTray takes out
// menu entries only; an icon whose primary command is the action keeps that command.
enum class Effect { None, RemoveSelf, DropFromTray };

// The label is what the action's body records when it runs. The window is an index into wins_, and
// closing that window removes the action from the model.
struct ModelAction {
  std::string label;
  std::optional<std::size_t> window;  // owned by that window's scope
};

// A separator uses no other field and a submenu only its title and entries. A quit entry keeps
// action 0, since choosing it goes by the quit flag and not by an id.
struct TrayEntry {
  std::string title;
  std::uint64_t action = 0;
  bool enabled = true;
  std::optional<bool> checked;
  bool quit = false;
  bool separator = false;
  std::optional<std::vector<TrayEntry>> submenu;  // a submenu titled `title`
};

// The entries the user can choose, in the order the menu numbers them
// (submenus' entries where the submenu stands).
void choosable(const std::vector<TrayEntry>& entries, std::vector<const TrayEntry*>& out) {
  // Disabled entries are listed too, because they still take a number; click_tray leaves them out
  // of its choices. Entries A, separator, submenu {B, C}, D give A=1, B=2, C=3, D=4. The pointers
  // refer into the given entries, which must outlive the list.
  for (const TrayEntry& e : entries) {
    if (e.submenu) choosable(*e.submenu, out);
    else if (!e.separator) out.push_back(&e);
  }
}
// The string id is the application's name for the icon, while icon_id is the number the shell
// reports it under. An icon removed and added again under the same id gets a new icon_id.
struct TrayIcon {
  std::string id, title, subtitle;
  std::uint64_t command = 0;
  std::vector<TrayEntry> menu;
  std::uint32_t icon_id = 0;
};

// A closed window keeps its place with open set to false, so the indexes held by actions and notes
// stay valid.
struct Win {
  NodeId root;
  orv_ui::Window* native = nullptr;
  orv_reactive::Scope scope;
  bool open = true;
};

// The NUL title needs its explicit length, or it would end at the NUL. The lone \xe9 byte is not
// valid UTF-8, and the two long titles exceed the 127 units of a tooltip, one in single-unit
// characters and one in surrogate pairs.
const std::string kTitles[] = {"Open", "", "tab\there", "line\nbreak", "cr\rhere", std::string("nul\0in", 6),
                               "caf\xe9", std::string(200, 'x'), [] {
                                 std::string faces;
                                 for (int i = 0; i < 70; ++i) faces += "\xF0\x9F\x98\x80";
                                 return faces;
                               }()};
// These become part of a URL inside a quoted argument, so quotes, a final backslash and control
// characters matter here. An empty key opens no URL when its action is dispatched.
const std::string kKeys[] = {"trips/1", "a b", "quote\"d", "back\\", "tab\tkey", "nl\nkey", "", "caf\xe9",
                             std::string("n\0ul", 4)};

std::string without_nul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// A tooltip holds at most 127 UTF-16 units, cut between characters.
std::string tooltip_of(const std::string& text) {
  // Sanitizing comes before the cut, so the lead byte alone gives each character's length in the
  // loop below.
  const std::string valid = orv::utf8::sanitize(without_nul(text));
  std::size_t units = 0, pos = 0;
  while (pos < valid.size()) {
    const auto lead = static_cast<unsigned char>(valid[pos]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A four-byte UTF-8 character is a surrogate pair in UTF-16. For the 70 faces the loop stops
    // after 63, at 126 units, since one more would make 128; the result is 252 bytes. The 200 x's
    // are cut to 127.
    const std::size_t width = bytes == 4 ? 2 : 1;
    if (units + width > 127) break;
    units += width;
    pos += bytes;
  }
  return valid.substr(0, pos);
}

// Both the menu checks and the jump list checks use this one rule for a title, so they cannot
// drift apart.
std::string shown_title(const std::string& title) {
  return orv::utf8::sanitize(without_nul(menu::menu_title_text(title)));
}

// The arguments of a jump task as the launched process reads them.
std::string task_url(const std::string& arguments) {
  const std::string prefix = "--orv-open-url \"";
  EXPECT_TRUE(arguments.starts_with(prefix) && arguments.ends_with('"')) << arguments;
  std::string url = arguments.substr(prefix.size(), arguments.size() - prefix.size() - 1);
  // Backslashes just before the closing quotation mark come in pairs, each read as one, so half
  // are dropped: two at the end become one. When nothing but backslashes is left, find_last_not_of
  // gives npos, which plus 1 wraps to 0, and all of them count as trailing.
  const std::size_t trailing = url.size() - (url.find_last_not_of('\\') + 1);
  url.resize(url.size() - trailing / 2);
  return url;
}

class TrayAndShortcutsModel {
 public:
  // Every random choice of a run comes from this one generator, so a seed repeats the same choices
  // as long as the order of draws is unchanged.
  explicit TrayAndShortcutsModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    orv_xaml_set_quit_handler(on_quit_request);
    orv_xaml_set_status_item_handler(on_status_item);
    // Icon numbers are expected to count from 1 in each run, and check() reads the shell's records
    // by those numbers, so the shell has to start afresh.
    platform_os::testing::reset_shell();
    // The jump list below is the run-time shortcuts' alone.
    ASSERT_TRUE(orv_core::shortcuts::launcher_shortcuts().empty());
    policy_ = static_cast<KeepRunning>(random_() % 3);
    note(fmt::format("policy {}", int(policy_)));
    status::set_keep_running_policy(policy_);
    status::apply_keep_running();
    orv_core::lifecycle::on_lifecycle(orv_core::lifecycle::LifecyclePhase::WillTerminate, [this] { ++terminated_; });
    orv_core::urls::add_url_handler([this](std::string_view url) {
      opened_.emplace_back(url);
      return true;
    });
    // The main window takes index 0 in wins_, which closing relies on to tell it from the second
    // windows.
    windows::register_main_window(pipeline.root(), pipeline.scope());
    wins_.push_back({pipeline.root(), &pipeline.window(), pipeline.scope()});
    pipeline.settle();
    // Once the application has ended the remaining turns do nothing, but check() still runs after
    // them and would notice a late action, URL or second termination.
    pipeline.run_turns(turns, [this] { if (!ended_) step(); }, [this](const std::string& when) { check(when); });
    // A run that did not end by itself is ended by the tray's quit, so the termination is checked
    // for every seed, also when no window is left open.
    if (!ended_) {
      note("quit");
      quit_everything();
      on_status_item(1, 0);
      pipeline.settle();
      check("quit at the end");
    }
    pipeline_ = nullptr;
  }

 private:
  // The engine's output is used directly, since the standard distributions may give different
  // values in different libraries. n must not be 0, so callers first make sure there is something
  // to pick from.
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }
  // The notes pile up over the whole run, and check() puts them in its trace, so a failure prints
  // every step that led to it.
  void note(const std::string& what) { done_ += what + "; "; }
  template <class T, std::size_t N>
  const T& any(const T (&items)[N]) {
    return items[pick(N)];
  }

  // The indexes ascend in the order the windows were opened, which check() relies on when it
  // compares them with the registered ids. The result is a copy, so callers may close windows
  // while they walk it.
  std::vector<std::size_t> open_windows() const {
    std::vector<std::size_t> out;
    for (std::size_t w = 0; w < wins_.size(); ++w)
      if (wins_[w].open) out.push_back(w);
    return out;
  }

  // --- actions ------------------------------------------------------------
  std::function<void()> body(std::string label, Effect effect, std::shared_ptr<std::uint64_t> self) {
    // The id is known only after the function has been handed to the registry, so it is shared
    // through self and filled in afterwards.
    return [this, label = std::move(label), effect, self] {
      ran_.push_back(label);
      // The captured id is read again after the removal, so whoever runs the action has to keep
      // the function alive until it returns. The model forgets the action at the same moment, so
      // later dispatches of its id expect nothing.
      if (effect == Effect::RemoveSelf) {
        menu::menu_action_remove(*self);
        actions_.erase(*self);
      } else if (effect == Effect::DropFromTray) {
        // The new tray is sent from inside the running action, possibly one that was chosen from
        // the very menu that changes.
        for (TrayIcon& icon : tray_) drop_entries(icon.menu, *self);
        send_tray();
      }
    };
  }
  // A submenu stays even when all its entries go, and is then expected as an empty one.
  static void drop_entries(std::vector<TrayEntry>& entries, std::uint64_t action) {
    std::erase_if(entries, [&](const TrayEntry& e) { return !e.submenu && !e.separator && e.action == action; });
    for (TrayEntry& e : entries)
      if (e.submenu) drop_entries(*e.submenu, action);
  }
  // This gives 70% None and 15% for each of the other two, as the second draw splits the remaining
  // 30%.
  Effect any_effect() { return chance(70) ? Effect::None : chance(50) ? Effect::RemoveSelf : Effect::DropFromTray; }

  void register_action() {
    const std::vector<std::size_t> open = open_windows();
    // Half of the actions belong to a random open window's scope and should disappear with it.
    // With no window open, all are unowned.
    const std::optional<std::size_t> owner =
        !open.empty() && chance(50) ? std::optional(open[pick(open.size())]) : std::nullopt;
    const std::string label = fmt::format("a{}", ++labels_);
    auto self = std::make_shared<std::uint64_t>(0);
    *self = owner ? orv_reactive::with_scope(wins_[*owner].scope,
                                             [&] { return menu::register_scoped_action(body(label, any_effect(), self)); })
                  : menu::register_action(body(label, any_effect(), self));
    note(fmt::format("register {} as {} in {}", label, *self, owner ? int(*owner) : -1));
    // Ids must be unique over the whole run and not just among live actions, since a reused id
    // would let a stale menu entry run a newer action.
    EXPECT_FALSE(actions_.contains(*self) || handed_out_.contains(*self)) << "an id handed out twice";
    actions_[*self] = {label, owner};
    handed_out_.insert(*self);
  }

  // Live, stale, none and never handed out.
  std::uint64_t any_id() {
    // With live actions present, about 60% of the draws are live, 20% come from all ids handed
    // out, which may still be live, and 10% each are 0 and the huge id.
    if (!actions_.empty() && chance(60)) return std::next(actions_.begin(), long(pick(actions_.size())))->first;
    if (!handed_out_.empty() && chance(50)) return *std::next(handed_out_.begin(), long(pick(handed_out_.size())));
    return chance(50) ? 0 : std::uint64_t(1) << 60;
  }

  // This must be called before the dispatch, because the body may remove itself from actions_
  // while it runs. An id the model does not hold adds nothing, which is how stale ids are expected
  // to do nothing.
  void expect_run(std::uint64_t id) {
    if (auto found = actions_.find(id); found != actions_.end()) expected_ran_.push_back(found->second.label);
  }

  // --- tray ---------------------------------------------------------------
  static menu::MenuItems menu_items(const std::vector<TrayEntry>& entries) {
    // The order of the tests, separator, then submenu, then command, is the same as in describe(),
    // so an entry is built and checked as the same kind.
    menu::MenuItems items;
    for (const TrayEntry& e : entries) {
      if (e.separator) {
        items.push_back(menu::MenuItem::separator());
      } else if (e.submenu) {
        items.push_back(menu::MenuItem::submenu(e.title, menu_items(*e.submenu)));
      } else {
        menu::MenuCommand command;
        command.title = e.title;
        command.action = e.action;
        command.enabled = e.enabled;
        command.checked = e.checked;
        if (e.quit) command.role = menu::MenuRole::Quit;
        items.push_back(menu::MenuItem::command(std::move(command)));
      }
    }
    return items;
  }

  // The whole list is sent each time, so an icon is removed by being absent from it. Call this
  // after every change to tray_, or the model and the shell disagree.
  void send_tray() {
    status::StatusItemList list;
    for (const TrayIcon& icon : tray_) {
      status::StatusItem item;
      item.id = icon.id;
      item.title = icon.title;
      item.subtitle = icon.subtitle;
      item.icon = menu::SymbolIcon{std::uint8_t(icon.icon_id % 4)};
      item.command = icon.command;
      item.menu = menu_items(icon.menu);
      list.push_back(std::move(item));
    }
    shell::backend_call([&](NodeOps& t) { t.set_status_item(orv_core::tree::AnyValue::of(std::move(list))); });
  }

  TrayEntry any_entry(int depth = 0) {
    TrayEntry e;
    if (chance(10)) {
      e.separator = true;
      return e;
    }
    e.title = any(kTitles);
    // Submenus start only at depths 0 and 1, so entries are nested at most two submenus deep and
    // the recursion ends. A submenu gets 0 to 3 entries, so empty ones occur as well.
    if (depth < 2 && chance(12)) {
      e.submenu.emplace();
      for (std::size_t n = pick(4); n > 0; --n) e.submenu->push_back(any_entry(depth + 1));
      return e;
    }
    // Choosing quit ends the run, so it is rare: 3% of the entries that get this far, or 8% under
    // Always, where closing the last window does not end the run. Half of them have no title, to
    // get the default one.
    if (chance(policy_ == KeepRunning::Always ? 8 : 3)) {
      e.quit = true;
      if (chance(50)) e.title.clear();
    } else {
      e.action = any_id();
    }
    e.enabled = chance(80);
    if (chance(30)) e.checked = chance(50);
    return e;
  }

  void change_tray() {
    const std::string ids[] = {"main", "sync", "alerts"};
    const std::string& id = any(ids);
    auto found = std::ranges::find(tray_, id, &TrayIcon::id);
    if (found != tray_.end() && chance(25)) {
      note(fmt::format("tray remove {}", id));
      tray_.erase(found);
    } else {
      if (found == tray_.end()) {
        // push_back may move the elements, so the iterator is taken anew afterwards. Only a new
        // icon draws a number; a change keeps the one it has.
        tray_.push_back({id, {}, {}, 0, {}, next_icon_id_++});
        found = tray_.end() - 1;
      }
      found->title = any(kTitles);
      found->subtitle = chance(20) ? any(kTitles) : "";
      // The command may be a stale id. It still counts as a command, so a primary click then runs
      // nothing and opens no menu either.
      found->command = chance(30) ? any_id() : 0;
      found->menu.clear();
      for (std::size_t n = pick(5); n > 0; --n) found->menu.push_back(any_entry());
      note(fmt::format("tray set {} command {} with {} entries", id, found->command, found->menu.size()));
    }
    send_tray();
  }

  // The user's choice in an icon's menu, as the model runs it.
  void choose(const TrayIcon& icon, std::uint32_t chosen) {
    // The numbers start at 1, so entry n is at index n - 1. Choosing 0 or a number past the end
    // does nothing.
    std::vector<const TrayEntry*> entries;
    choosable(icon.menu, entries);
    if (chosen == 0 || chosen > entries.size()) return;
    if (entries[chosen - 1]->quit) quit_everything();
    else expect_run(entries[chosen - 1]->action);
  }

  void click_tray() {
    if (tray_.empty()) return;
    // This is a copy, because the chosen action may drop entries from tray_ during the click,
    // while the menu must be checked against what was shown.
    const TrayIcon icon = tray_[pick(tray_.size())];
    const bool primary = chance(40);
    // A primary click runs the icon's command if it has one and otherwise opens the menu, as a
    // context click does.
    if (primary && icon.command != 0) {
      note(fmt::format("tray click {}", icon.id));
      expect_run(icon.command);
      platform_os::testing::click_tray_icon(icon.icon_id, platform_os::TrayInput::select);
      return;
    }
    // A disabled entry cannot be chosen; 0 dismisses the menu.
    std::vector<std::uint32_t> choices{0};
    std::vector<const TrayEntry*> entries;
    choosable(icon.menu, entries);
    for (std::uint32_t id = 1; id <= entries.size(); ++id)
      if (entries[id - 1]->enabled) choices.push_back(id);
    const std::uint32_t chosen = choices[pick(choices.size())];
    note(fmt::format("tray menu {} chooses {}", icon.id, chosen));
    const std::size_t shown = platform_os::testing::shown_tray_menus().size();
    // The choice is set in advance, since the menu opens and is answered within the click below.
    // The model follows the choice before the click too, while the action is still in actions_.
    platform_os::testing::choose_in_next_tray_menu(chosen);
    choose(icon, chosen);
    platform_os::testing::click_tray_icon(icon.icon_id, primary ? platform_os::TrayInput::select
                                                                : platform_os::TrayInput::context_menu);
    const auto menus = platform_os::testing::shown_tray_menus();
    ASSERT_EQ(menus.size(), shown + 1) << "the icon's menu was shown";
    check_menu(icon, menus.back());
  }

  // The menu is flattened into lines, with S and E around a submenu. An enabled A and a submenu T
  // holding B give "1 A true false", "S T", "2 B true false", "E". The counter is passed by
  // reference so that numbering runs on through submenus, as in choosable().
  static void describe(const std::vector<TrayEntry>& entries, std::uint32_t& id, std::vector<std::string>& out) {
    for (const TrayEntry& e : entries) {
      if (e.separator) {
        out.push_back("-");
      } else if (e.submenu) {
        out.push_back("S " + shown_title(e.title));
        describe(*e.submenu, id, out);
        out.push_back("E");
      } else {
        // A quit entry without a title is shown as "Exit", and an entry without a check state
        // counts as unchecked.
        const std::string title = e.quit && e.title.empty() ? "Exit" : shown_title(e.title);
        out.push_back(fmt::format("{} {} {} {}", ++id, title, e.enabled, e.checked.value_or(false)));
      }
    }
  }
  static void describe(const std::vector<platform_os::TrayMenuItem>& items, std::vector<std::string>& out) {
    for (const platform_os::TrayMenuItem& item : items) {
      if (item.separator) {
        // In the shown menu an item that is no separator and has id 0 is a submenu, since only
        // entries that can be chosen are numbered.
        out.push_back("-");
      } else if (item.id == 0) {
        out.push_back("S " + item.title);
        describe(item.children, out);
        out.push_back("E");
      } else {
        out.push_back(fmt::format("{} {} {} {}", item.id, item.title, item.enabled, item.checked));
      }
    }
  }
  void check_menu(const TrayIcon& icon, const std::vector<platform_os::TrayMenuItem>& shown) {
    std::vector<std::string> want, got;
    std::uint32_t id = 0;
    describe(icon.menu, id, want);
    describe(shown, got);
    EXPECT_EQ(got, want) << "the icon's menu";
  }

  // --- windows ------------------------------------------------------------
  void closed(std::size_t w) {
    wins_[w].open = false;
    // An unowned action has an empty optional, which equals no index, so it outlives every window.
    std::erase_if(actions_, [&](const auto& entry) { return entry.second.window == w; });
    // Under Always the application lives on without windows, and later steps then run with none
    // open.
    if (open_windows().empty() && policy_ != KeepRunning::Always) quit_everything();
  }
  void quit_everything() {
    // The last-window rule in closed() is not needed here, as the run ends whatever the policy.
    for (std::size_t w : open_windows()) closed_quietly(w);
    ended_ = true;
  }
  void closed_quietly(std::size_t w) {
    wins_[w].open = false;
    std::erase_if(actions_, [&](const auto& entry) { return entry.second.window == w; });
  }

  // --- shortcuts and forwarded command lines ------------------------------
  void set_shortcuts() {
    shortcuts_.clear();
    // One time in twenty the list is 300 long with distinct keys, all of which the jump list must
    // hold. Otherwise it has 0 to 4 shortcuts, whose keys may repeat.
    const std::size_t count = chance(5) ? 300 : pick(5);
    for (std::size_t i = 0; i < count; ++i)
      shortcuts_.push_back({count > 5 ? fmt::format("trips/{}", i) : any(kKeys), any(kTitles)});
    note(fmt::format("{} shortcuts", count));
    orv_core::shortcuts::set_dynamic_launcher_shortcuts(shortcuts_);
    menu::install_launcher_menu();
  }

  // The URL a key's jump task carries: one field of one line, with no
  // quotation mark to end its argument early.
  static std::string jump_url(const std::string& key) {
    std::string url = without_nul(menu::menu_title_text(orv_core::urls::app_url(key)));
    std::ranges::replace(url, '"', '\'');
    return url;
  }

  void forward(const std::vector<std::string>& arguments) {
    std::string payload;
    // A NUL stands between arguments but not after the last: no arguments give 0 bytes and two
    // empty ones give a single NUL. The length is passed along because the text holds NULs, and
    // the buffer lives only until this function returns.
    for (std::size_t i = 0; i < arguments.size(); ++i) payload += (i ? std::string(1, '\0') : "") + arguments[i];
    on_forwarded_args(payload.data(), std::int32_t(payload.size()));
  }

  void use_jump_task() {
    const auto tasks = platform_os::testing::jump_list(app_identity_for_shim());
    if (!tasks || tasks->empty()) return;
    std::vector<const orv_core::shortcuts::DynamicLauncherShortcut*> listed;
    // Shortcuts whose shown title is empty get no task, so they are skipped here to keep the
    // indexes of both lists in step.
    for (const auto& s : shortcuts_)
      if (!shown_title(s.title).empty()) listed.push_back(&s);
    ASSERT_EQ(listed.size(), tasks->size());
    const std::size_t t = pick(tasks->size());
    note(fmt::format("jump task {}", t));
    // The expected URL comes from the model's key, but the forwarded one is read from the task's
    // own arguments, so the quoting is tested there and back.
    opened_expected_.push_back(orv::utf8::sanitize(jump_url(listed[t]->id)));
    forward({"--orv-open-url", task_url((*tasks)[t].arguments)});
  }

  void dispatch_shortcut() {
    if (shortcuts_.empty()) return;
    const std::string key = shortcuts_[pick(shortcuts_.size())].id;
    note("shortcut action");
    // Dispatching the action opens the key as it stands, not the app URL built from it for the
    // jump list.
    if (!key.empty()) opened_expected_.push_back(key);
    menu::dispatch_menu_action(orv_core::shortcuts::launcher_shortcut_action(key));
  }

  void forward_anything() {
    switch (random_() % 5) {
      case 0: note("forward nothing"); forward({}); break;
      case 1: note("forward a lone option"); forward({"--orv-open-url"}); break;
      case 2: {
        // One URL in five ends in 1,048,576 x's, to send a very long command line. The \xe9 byte
        // makes the text invalid UTF-8, so the handler is expected to get the sanitized form.
        const std::string url = "travel://caf\xe9/" + std::string(chance(20) ? 1 << 20 : 8, 'x');
        note("forward a URL");
        opened_expected_.push_back(orv::utf8::sanitize(url));
        forward({"--orv-open-url", url});
        break;
      }
      case 3:
        note("forward a web link and an option");
        opened_expected_.push_back("https://example.com/a");
        // A web link is opened without the option before it, and the unrelated option is ignored.
        forward({"--verbose", "https://example.com/a"});
        break;
      default: note("forward an empty argument"); forward({"", ""}); break;
    }
  }

  std::vector<platform_os::JumpTask> expected_tasks() const {
    std::vector<platform_os::JumpTask> tasks;
    for (const auto& s : shortcuts_) {
      const std::string title = shown_title(s.title);
      if (title.empty()) continue;
      std::string url = jump_url(s.id);
      // A backslash before the closing quotation mark would escape it, so the trailing ones are
      // doubled: one becomes two, two become four. task_url() undoes this.
      const std::size_t trailing = url.size() - (url.find_last_not_of('\\') + 1);
      url.append(trailing, '\\');
      tasks.push_back({title, "--orv-open-url \"" + url + "\""});
    }
    return tasks;
  }

  // --- turns --------------------------------------------------------------
  void step() {
    const std::vector<std::size_t> open = open_windows();
    switch (random_() % 13) {
      case 0:
      case 1: register_action(); break;
      case 2: {
        const std::uint64_t id = any_id();
        note(fmt::format("remove {}", id));
        menu::menu_action_remove(id);
        // Erasing an id the model does not hold changes nothing, so stale ids need no test of
        // their own.
        actions_.erase(id);
        break;
      }
      case 3: {  // replace a live action under its id
        if (actions_.empty()) break;
        const auto entry = std::next(actions_.begin(), long(pick(actions_.size())));
        const std::string label = fmt::format("a{}", ++labels_);
        note(fmt::format("replace {} by {}", entry->first, label));
        // The id is known beforehand here, so self holds it from the start. The entry keeps its
        // owner, and the replacement therefore still goes when that window closes.
        auto self = std::make_shared<std::uint64_t>(entry->first);
        menu::menu_action_insert(entry->first,
                                 std::make_shared<const std::function<void()>>(body(label, any_effect(), self)));
        entry->second.label = label;
        break;
      }
      case 4: {
        const std::uint64_t id = any_id();
        note(fmt::format("dispatch {}", id));
        expect_run(id);
        menu::dispatch_menu_action(id);
        break;
      }
      case 5: change_tray(); break;
      case 6: click_tray(); break;
      case 7:
        if (chance(50)) set_shortcuts();
        else if (chance(50)) use_jump_task();
        else dispatch_shortcut();
        break;
      case 8: forward_anything(); break;
      case 9: {
        if (open.empty()) break;
        const std::size_t w = open[pick(open.size())];
        // Ending the application ends the run: seldom, so most runs go on.
        if (open.size() == 1 && policy_ != KeepRunning::Always && !chance(10)) break;
        note(fmt::format("close {}", w));
        // The main window is closed as the user would do it, through its native window, and the
        // others by a request to the window registry.
        if (w == 0) wins_[w].native->loop().user_close(*wins_[w].native);
        else windows::request_close(wins_[w].root);
        closed(w);
        break;
      }
      case 10: {
        // At most three windows are open at once, though wins_ keeps growing as closed ones are
        // followed by new ones.
        if (open.size() >= 3) break;
        const PiecePipeline::SecondWindow opened = pipeline_->open_second_window();
        note(fmt::format("open {}", wins_.size()));
        wins_.push_back({opened.root, opened.native, opened.scope});
        break;
      }
      case 11:
        if (chance(50)) click_removed_icon();
        else close_and_quit();
        break;
      // Settling inside a turn makes the steps after it start from a settled state, where
      // otherwise they pile up on pending work.
      default: pipeline_->settle(); break;
    }
  }

  // An icon removed in the same turn as it is clicked runs nothing.
  void click_removed_icon() {
    if (tray_.empty()) return;
    const TrayIcon icon = tray_[pick(tray_.size())];
    note(fmt::format("tray remove {} and click it", icon.id));
    std::erase_if(tray_, [&](const TrayIcon& i) { return i.id == icon.id; });
    send_tray();
    // If a menu opened after all, its first entry would be chosen and check() could see what it
    // ran. The choice is put back to 0 afterwards so that it does not reach the next menu.
    platform_os::testing::choose_in_next_tray_menu(1);
    platform_os::testing::click_tray_icon(icon.icon_id, platform_os::TrayInput::select);
    platform_os::testing::click_tray_icon(icon.icon_id, platform_os::TrayInput::context_menu);
    platform_os::testing::choose_in_next_tray_menu(0);
  }

  // A window's close is under way when the tray's quit closes everything.
  // Not the main window's: the user's close of it comes back as a post only
  // once the loop runs, behind the quit, and so never runs.
  void close_and_quit() {
    std::vector<std::size_t> open = open_windows();
    std::erase(open, 0);
    if (open.empty() || !chance(20)) return;
    const std::size_t w = open[pick(open.size())];
    note(fmt::format("close {} and quit", w));
    // Nothing settles between the request and the quit, so both are pending together. The model
    // expects one termination and no windows left.
    windows::request_close(wins_[w].root);
    quit_everything();
    on_status_item(1, 0);
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}: {}", when, done_));
    // Both lists cover the whole run, so an action that ran twice, late or in the wrong order
    // shows up as well as a missing one.
    EXPECT_EQ(ran_, expected_ran_) << "the actions that ran";
    EXPECT_EQ(opened_, opened_expected_) << "the URLs opened";
    std::vector<NodeId> open;
    for (std::size_t w : open_windows()) open.push_back(wins_[w].root);
    EXPECT_EQ(windows::window_ids(), open) << "the registered windows";
    EXPECT_EQ(terminated_, ended_ ? 1 : 0) << "the application ended";
    std::map<std::uint32_t, platform_os::TrayRecord> last;
    // The records are a log of changes, and a later one overwrites an earlier one for the same
    // icon, which leaves each icon's latest state.
    for (platform_os::TrayRecord& record : platform_os::testing::tray_records()) last[record.icon_id] = record;
    // Every number handed out so far is checked, so an icon removed long ago must still have a
    // removal as its last change.
    for (std::uint32_t id = 1; id < next_icon_id_; ++id) {
      auto icon = std::ranges::find(tray_, id, &TrayIcon::icon_id);
      ASSERT_TRUE(last.contains(id)) << "icon " << id << " was never shown";
      if (icon == tray_.end()) {
        EXPECT_EQ(last[id].change, platform_os::TrayChange::remove) << "icon " << id;
      } else {
        EXPECT_NE(last[id].change, platform_os::TrayChange::remove) << "icon " << id;
        // The subtitle is the tooltip when there is one, and the title otherwise.
        EXPECT_EQ(last[id].tooltip, tooltip_of(icon->subtitle.empty() ? icon->title : icon->subtitle))
            << "icon " << id;
      }
    }
    const auto tasks = platform_os::testing::jump_list(app_identity_for_shim());
    const std::vector<platform_os::JumpTask> want = expected_tasks();
    // With no task to show there must be no jump list at all, which is not the same as an empty
    // one.
    if (want.empty()) EXPECT_FALSE(tasks.has_value()) << "the jump list";
    else EXPECT_EQ(tasks.value_or(std::vector<platform_os::JumpTask>{}), want) << "the jump list";
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  KeepRunning policy_ = KeepRunning::Auto;
  std::vector<Win> wins_;
  std::map<std::uint64_t, ModelAction> actions_;
  // Ids are added but not taken out, so that any_id() can draw stale ones and register_action()
  // can detect a reused one.
  std::set<std::uint64_t> handed_out_;
  int labels_ = 0;
  std::vector<std::string> ran_, expected_ran_;
  std::vector<TrayIcon> tray_;
  std::uint32_t next_icon_id_ = 1;
  std::vector<orv_core::shortcuts::DynamicLauncherShortcut> shortcuts_;
  std::vector<std::string> opened_, opened_expected_;
  bool ended_ = false;
  int terminated_ = 0;
  std::string done_;
};

TEST(TrayAndShortcutsModel, TrayMenusActionsShortcutsAndForwardedLinesFollowTheModel) {
  // Each seed gets a new model with empty lists and counters, and runs for 80 turns.
  for_each_model_seed(100, [](std::uint64_t seed) { TrayAndShortcutsModel(seed).run(80); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::tray_turns
