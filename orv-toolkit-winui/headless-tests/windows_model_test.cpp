// Second windows and popovers over the real shim, kept in step with a plain
// model while the application opens, raises and closes windows, shows
// popovers at their buttons and inside other popovers, dismisses them at
// once when the user does or later, removes their content or replaces
// their anchors (a window's button or a popover's), and the user clicks
// across the windows, moves between them, closes them (a window without a
// close button refuses) and dismisses popovers by a press outside or
// Escape; handlers close their own window, and the application may close
// a window before the user's input for it runs. The user may close the main
// window too, and the application keeps running with no window at all.
// After every settled turn: the registered windows are those open and the
// screen shows their native windows and no other, the key window is the
// one last activated, raised or opened, each window's scope went once when it
// closed, each click reached the handler of its control only while its
// window was open and no popover its press ended took it, each popover shows while the model says, each popover a
// user's press or Escape ended reported it exactly once, in the order they
// opened, unless the dismissal of one before it took it away first, no
// other end of a popover reported at all, and every window's focus is on a
// control it shows.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace windows = orv_core::windows;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Scope;

const orv_ui::Element* find_text(const orv_ui::Element& at, const std::string& text) {
  if (at.kind() == orv_ui::Kind::text_block && at.get_string(orv_ui::Prop::text) == text) return &at;
  for (const auto& child : at.children())
    if (const orv_ui::Element* found = find_text(*child, text)) return found;
  return nullptr;
}
// Shown: visible up to the window's top, and every popup on the way open.
bool shown(const orv_ui::Element* e) {
  for (; e; e = e->parent()) {
    if (e->get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) != orv_ui::Visibility::visible) return false;
    if (e->kind() == orv_ui::Kind::popup && !e->get_bool(orv_ui::Prop::is_open)) return false;
  }
  return true;
}
const orv_ui::Element* top_of(const orv_ui::Element* e) {
  while (e && e->parent()) e = e->parent();
  return e;
}

struct Win {
  NodeId root;
  Scope scope;
  orv_ui::Window* native = nullptr;
  NodeId button;
  int serial = 0;  // of the button, replaced with the anchor
  int clicks = 0, expected_clicks = 0;
  int cleanups = 0;
  bool open = true, closable = true, closing = false, key = false;
  bool closes_on_click = false;  // its button's handler closes the window
  std::optional<std::size_t> popover;  // at its button
};

struct Pop {
  std::size_t window;
  NodeId root, anchor, content, button;
  std::optional<std::size_t> parent, child;  // anchored in a popover, at its button
  bool closes_window = false;  // its dismissal handler closes the window too
  bool defers = false;         // its dismissal handler leaves the dismissal for later
  int clicks = 0, expected_clicks = 0;
  int dismissed = 0, expected_dismissed = 0;
  bool shown = true;  // on screen
  bool held = true;   // the tree keeps it at its anchor until dismissed
};

class WindowsModel {
 public:
  explicit WindowsModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    orv_xaml_set_quit_handler(on_quit_request);
    // The main window, as start-up registers it. The application keeps
    // running when its last window closes, as one with a status item does.
    orv_core::status::set_keep_running_policy(orv_core::status::KeepRunning::Always);
    orv_core::status::apply_keep_running();
    wins_.push_back(std::make_unique<Win>());
    wins_[0]->root = pipeline.root();
    wins_[0]->scope = pipeline.scope();
    wins_[0]->native = &pipeline.window();
    wins_[0]->key = true;
    windows::register_main_window(pipeline.root(), pipeline.scope());
    add_button(0);
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    for (std::size_t w = 1; w < wins_.size(); ++w)
      if (wins_[w]->open) windows::close_window_now(wins_[w]->root);
    pipeline.settle();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }
  void note(const std::string& what) { done_ += what + "; "; }

  std::vector<std::size_t> open_windows(bool with_main) const {
    std::vector<std::size_t> out;
    for (std::size_t w = with_main ? 0 : 1; w < wins_.size(); ++w)
      if (wins_[w]->open) out.push_back(w);
    return out;
  }
  std::vector<std::size_t> shown_popovers(bool or_held = false) const {
    std::vector<std::size_t> out;
    for (std::size_t p = 0; p < pops_.size(); ++p)
      if (pops_[p]->shown || (or_held && pops_[p]->held)) out.push_back(p);
    return out;
  }

  void add_button(std::size_t w) {
    Win& win = *wins_[w];
    win.serial = next_serial_++;
    Win* at = &win;
    win.button = orv_reactive::with_scope(win.scope, [&] {
      return AnyPiece(ButtonPiece(TextSource(fmt::format("w{}", win.serial))).on_click([at] {
               ++at->clicks;
               if (at->closes_on_click) windows::close_window_now(at->root);
             }))
          .build({win.root});
    });
    shell::tree_layout_now();
  }

  void open_window() {
    const PiecePipeline::SecondWindow opened = pipeline_->open_second_window();
    auto win = std::make_unique<Win>();
    win->root = opened.root;
    win->native = opened.native;
    win->scope = opened.scope;
    win->scope.on_cleanup([at = win.get()] { ++at->cleanups; });
    for (auto& other : wins_) other->key = false;
    win->key = true;
    wins_.push_back(std::move(win));
    const std::size_t w = wins_.size() - 1;
    wins_[w]->closes_on_click = chance(15);
    note(fmt::format("open {}{}", w, wins_[w]->closes_on_click ? " closing on click" : ""));
    add_button(w);
    if (chance(25)) {
      note("without close button");
      wins_[w]->closable = false;
      shell::backend_call([&](NodeOps& t) {
        t.apply_window_spec(wins_[w]->root, orv_core::tree::AnyValue::of(windows::WindowChange(
                                                windows::CaptionButtonChange{windows::CaptionButton::Closable, false})));
      });
    }
  }

  // The popover goes, and those anchored in it with it, silently.
  void end(std::optional<std::size_t> p) {
    if (!p) return;
    Pop& pop = *pops_[*p];
    if (!pop.held) return;
    pop.shown = pop.held = false;
    if (pop.parent) pops_[*pop.parent]->child.reset();
    else wins_[pop.window]->popover.reset();
    end(pop.child);
  }

  // The user ended the popover on screen: it reports, and its handler
  // dismisses it (those in it go with it) or leaves it held. Answers
  // whether the handler closed the window.
  bool user_ends(std::size_t p) {
    Pop& pop = *pops_[p];
    if (!pop.shown) return false;
    pop.shown = false;
    ++pop.expected_dismissed;
    if (pop.defers) return false;
    end(p);
    if (!pop.closes_window) return false;
    closed(pop.window);
    return true;
  }

  // The window is gone: its popovers with it, silently. The earliest
  // window still open leads in its place; the last one leads on closed.
  void closed(std::size_t w) {
    Win& win = *wins_[w];
    if (!win.open) return;
    win.open = false;
    win.key = false;
    end(win.popover);
    if (lead_ != w) return;
    for (std::size_t o = 0; o < wins_.size(); ++o)
      if (wins_[o]->open) {
        lead_ = o;
        break;
      }
  }

  // A press in window `w`, in popover `in` or outside every popover: each
  // popover on screen there that holds neither the press nor the popover
  // it is in ends, in the order they opened, while a handler of one before
  // it has not taken it away. Answers whether a handler closed the window;
  // `taken` tells whether a popover ended, whose light-dismiss layer then
  // took the press from the control under it.
  bool user_press(std::size_t w, std::optional<std::size_t> in, bool* taken = nullptr) {
    std::vector<bool> keeps(pops_.size());
    for (std::optional<std::size_t> at = in; at; at = pops_[*at]->parent) keeps[*at] = true;
    for (std::size_t p = 0; p < pops_.size(); ++p) {
      if (pops_[p]->window != w || keeps[p]) continue;
      if (taken && pops_[p]->shown) *taken = true;
      if (user_ends(p)) return true;
    }
    return false;
  }

  // Shows a popover at window `w`'s button, or in popover `in` at its
  // button.
  void show_popover(std::size_t w, std::optional<std::size_t> in) {
    Win& win = *wins_[w];
    const std::size_t p = pops_.size();
    auto pop = std::make_unique<Pop>();
    pop->window = w;
    pop->root = win.root;
    pop->anchor = in ? pops_[*in]->button : win.button;
    pop->parent = in;
    pop->closes_window = w > 0 && chance(15);
    pop->defers = !pop->closes_window && chance(30);
    Pop* at = pop.get();
    orv_reactive::with_scope(win.scope, [&] {
      pop->content = shell::tree_create_native_node_with_layout(
          "orv.container", orv_core::tree::AnyValue::of(orv_core::tree::ContainerProps{}),
          orv_core::layout::padding_layout({8, 8, 8, 8}), {}, true);
      // As an application does: the user's dismissal ends the popover, at
      // once or, deferring, when the application comes to it.
      orv_pieces::bind_node_handler(pop->content, [at](const orv_core::tree::NativeEvent& event) {
        if (event.kind != orv_core::tree::event_kind::popover_dismissed) return;
        ++at->dismissed;
        if (at->defers) return;
        shell::backend_call([&](NodeOps& t) { t.dismiss_popover(at->anchor, at->content); });
        if (at->closes_window) windows::close_window_now(at->root);
      });
    });
    pops_.push_back(std::move(pop));
    add_popover_button(p);
    const bool ok = shell::backend_call([&](NodeOps& t) { return t.show_popover(at->anchor, at->content); });
    note(fmt::format("popover {} at {}{}{}{}", p, w, in ? fmt::format(" in p{}", *in) : "",
                     at->closes_window ? " closing" : "", at->defers ? " deferring" : ""));
    std::optional<std::size_t>& slot = in ? pops_[*in]->child : win.popover;
    if (slot) {
      // One popover per anchor: refused, and the caller lets the content go.
      EXPECT_FALSE(ok) << "a second popover at one anchor";
      shell::backend_call([&](NodeOps& t) { t.dismiss_popover(at->anchor, at->content); });
      at->shown = at->held = false;
    } else {
      EXPECT_TRUE(ok) << "popover " << p;
      at->shown = at->held = ok;
      if (ok) slot = p;
    }
  }

  // The button in popover `p`'s content, the anchor of those shown in it.
  void add_popover_button(std::size_t p) {
    Pop* at = pops_[p].get();
    at->button = orv_reactive::with_scope(wins_[at->window]->scope, [&] {
      return AnyPiece(ButtonPiece(TextSource(fmt::format("p{}", p))).on_click([at] { ++at->clicks; }))
          .build({at->content});
    });
    shell::tree_layout_now();
  }

  // A tap at the centre of `e` in its window.
  void tap(orv_ui::Window& window, const orv_ui::Element& e) {
    const orv_ui::Size size = e.actual_size();
    orv_ui::test_control::click_at(window, e.transform_to_window().apply({size.width / 2, size.height / 2}));
  }

  // The application may close the window the user's input is for before
  // the input runs: then none of it reaches the window.
  bool app_closes_first(std::size_t w) {
    if (w == 0 || !chance(20)) return false;
    note(fmt::format("app closes {} first", w));
    windows::close_window_now(wins_[w]->root);
    closed(w);
    return true;
  }

  void step() {
    pipeline_->pass_time();
    const std::vector<std::size_t> open = open_windows(true);
    const std::vector<std::size_t> second = open_windows(false);
    if (open.empty()) {
      open_window();
      return;
    }
    const std::size_t w = open[pick(open.size())];
    Win& win = *wins_[w];
    switch (random_() % 15) {
      case 0:
        if (second.size() < 3) open_window();
        break;
      case 1: {  // the user closes a second window
        if (second.empty()) break;
        const std::size_t c = second[pick(second.size())];
        note(fmt::format("user closes {}", c));
        wins_[c]->native->loop().user_close(*wins_[c]->native);
        if (app_closes_first(c)) break;
        if (wins_[c]->closable) closed(c);
        break;
      }
      case 2: {  // the application asks a second window to close
        if (second.empty()) break;
        const std::size_t c = second[pick(second.size())];
        note(fmt::format("request close {}", c));
        windows::request_close(wins_[c]->root);
        wins_[c]->closing = true;
        if (!app_closes_first(c)) closed(c);
        break;
      }
      case 3: {
        if (second.empty()) break;
        const std::size_t c = second[pick(second.size())];
        note(fmt::format("close {}", c));
        windows::close_window_now(wins_[c]->root);
        closed(c);
        break;
      }
      case 4: {
        const std::vector<std::size_t> popovers = shown_popovers();
        if (!popovers.empty() && chance(60)) {
          const std::size_t in = popovers[pick(popovers.size())];
          show_popover(pops_[in]->window, in);
        } else {
          show_popover(w, std::nullopt);
        }
        break;
      }
      case 5: {  // the user clicks a window's button: a popover there goes
        const orv_ui::Element* button = find_text(*win.native->content(), fmt::format("w{}", win.serial));
        ASSERT_NE(button, nullptr);
        note(fmt::format("click w{} in {}", win.serial, w));
        tap(*win.native, *button);
        bool taken = false;
        if (app_closes_first(w) || user_press(w, std::nullopt, &taken) || taken) break;
        ++win.expected_clicks;
        if (win.closes_on_click) closed(w);
        break;
      }
      case 6: {  // the user clicks the button in a popover
        const std::vector<std::size_t> popovers = shown_popovers();
        if (popovers.empty()) break;
        const std::size_t p = popovers[pick(popovers.size())];
        Pop& pop = *pops_[p];
        const orv_ui::Element* button = find_text(*top_of(pipeline_->element(pop.content)), fmt::format("p{}", p));
        ASSERT_NE(button, nullptr) << "popover " << p;
        note(fmt::format("click p{}", p));
        tap(*wins_[pop.window]->native, *button);
        bool taken = false;
        if (app_closes_first(pop.window) || user_press(pop.window, p, &taken) || taken) break;
        ++pop.expected_clicks;
        break;
      }
      case 7: {  // the user clicks an empty corner of a window
        note(fmt::format("click outside in {}", w));
        const orv_ui::Size size = win.native->client_size();
        orv_ui::test_control::click_at(*win.native, {size.width - 4, size.height - 4});
        if (app_closes_first(w)) break;
        user_press(w, std::nullopt);
        break;
      }
      case 8: {  // Escape: the popover holding the focus ends
        const orv_ui::Element* focused = win.native->focused();
        std::optional<std::size_t> in;
        for (std::size_t p = 0; p < pops_.size() && focused; ++p)
          if (pops_[p]->shown && pops_[p]->window == w && find_text(*focused, fmt::format("p{}", p))) in = p;
        note(fmt::format("escape in {}{}", w, in ? fmt::format(" in p{}", *in) : ""));
        orv_ui::test_control::inject_key(*win.native, orv_ui::kKeyEscape, true);
        orv_ui::test_control::inject_key(*win.native, orv_ui::kKeyEscape, false);
        if (app_closes_first(w) || !in) break;
        user_ends(*in);
        break;
      }
      case 9: {  // the application dismisses a popover, the user's dismissal left for it or not
        const std::vector<std::size_t> popovers = shown_popovers(true);
        if (popovers.empty()) break;
        const std::size_t p = popovers[pick(popovers.size())];
        note(fmt::format("dismiss p{}", p));
        shell::backend_call([&](NodeOps& t) { t.dismiss_popover(pops_[p]->anchor, pops_[p]->content); });
        end(p);
        break;
      }
      case 10: {  // the application replaces an anchor: a window's button or a popover's
        const std::vector<std::size_t> popovers = shown_popovers(true);
        if (!popovers.empty() && chance(40)) {
          const std::size_t p = popovers[pick(popovers.size())];
          note(fmt::format("replace p{}'s button", p));
          shell::tree_remove(pops_[p]->button);
          end(pops_[p]->child);
          add_popover_button(p);
          break;
        }
        note(fmt::format("replace w{}", win.serial));
        shell::tree_remove(win.button);
        end(win.popover);
        add_button(w);
        break;
      }
      case 11: {  // the application removes a popover's content itself
        const std::vector<std::size_t> popovers = shown_popovers(true);
        if (popovers.empty()) break;
        const std::size_t p = popovers[pick(popovers.size())];
        note(fmt::format("remove p{}", p));
        shell::tree_remove(pops_[p]->content);
        end(p);
        break;
      }
      case 13:  // the user closes the main window, now and then
        if (w != 0 || !chance(20)) break;
        note("user closes main");
        win.native->loop().user_close(*win.native);
        closed(0);
        break;
      case 12:  // the application raises a window
        note(fmt::format("raise {}", w));
        windows::raise_window(win.root);
        if (!win.closing)
          for (auto& other : wins_) other->key = other.get() == &win;
        break;
      default: {  // the user moves to another window
        if (w == 0) {
          for (const std::size_t o : second)
            if (wins_[o]->key) {
              shim::loop().enqueue_message(*wins_[o]->native, {orv_ui::WindowMessage::Type::deactivated, {}});
              wins_[o]->key = false;
            }
          note("to main");
          break;
        }
        note(fmt::format("activate {}", w));
        for (const std::size_t o : second)
          if (o != w && wins_[o]->key) {
            shim::loop().enqueue_message(*wins_[o]->native, {orv_ui::WindowMessage::Type::deactivated, {}});
            wins_[o]->key = false;
          }
        shim::loop().enqueue_message(*win.native, {orv_ui::WindowMessage::Type::activated, {}});
        if (app_closes_first(w)) break;
        for (auto& other : wins_) other->key = other.get() == &win;
        break;
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}: {}", seed_, when, done_));
    std::vector<NodeId> open;
    std::optional<NodeId> key;
    for (std::size_t w = 0; w < wins_.size(); ++w) {
      const Win& win = *wins_[w];
      if (win.open) open.push_back(win.root);
      if (win.key && win.open && !win.closing && !key) key = win.root;
      if (w > 0) {
        EXPECT_EQ(win.cleanups, win.open ? 0 : 1) << "window " << w << "'s scope";
      }
    }
    EXPECT_EQ(windows::window_ids(), open) << "the registered windows";
    const bool main_shown = shim::window_of(pipeline_->backend().main_window) != nullptr;
    EXPECT_EQ(main_shown, wins_[0]->open) << "the main native window";
    std::size_t shown_natives = main_shown ? 1 : 0;
    for (const SecondaryWindow& native : pipeline_->backend().windows)
      if (shim::window_of(native.window)->frame().visible) ++shown_natives;
    EXPECT_EQ(pipeline_->backend().windows.size() + (main_shown ? 1 : 0), open.size()) << "the native windows";
    EXPECT_EQ(shown_natives, open.size()) << "the native windows on screen";
    EXPECT_EQ(windows::key_window(), key.value_or(wins_[lead_]->root)) << "the key window";
    for (std::size_t w = 0; w < wins_.size(); ++w) {
      const Win& win = *wins_[w];
      EXPECT_EQ(win.clicks, win.expected_clicks) << "clicks on window " << w << "'s button";
      if (!win.open) continue;
      if (const orv_ui::Element* focused = win.native->focused()) {
        EXPECT_EQ(top_of(focused), top_of(win.native->content())) << "window " << w << "'s focus is on a control gone";
        EXPECT_TRUE(shown(focused)) << "window " << w << "'s focus is on a control not on screen";
      }
    }
    for (std::size_t p = 0; p < pops_.size(); ++p) {
      const Pop& pop = *pops_[p];
      EXPECT_EQ(pop.clicks, pop.expected_clicks) << "clicks in popover " << p;
      EXPECT_EQ(pop.dismissed, pop.expected_dismissed) << "dismissals reported by popover " << p;
      const orv_ui::Element* text = nullptr;
      if (const orv_ui::Element* content = pipeline_->element(pop.content))
        text = find_text(*top_of(content), fmt::format("p{}", p));
      EXPECT_EQ(text && shown(text), pop.shown) << "popover " << p << " on screen";
      if (pop.shown) {
        EXPECT_EQ(top_of(text), top_of(wins_[pop.window]->native->content())) << "popover " << p << "'s window";
      }
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  std::vector<std::unique_ptr<Win>> wins_;
  std::vector<std::unique_ptr<Pop>> pops_;
  std::size_t lead_ = 0;  // the window the tree falls back to
  int next_serial_ = 0;
  std::string done_;
};

TEST(WindowsModel, WindowsAndPopoversFollowTheModelWhoeverClosesThem) {
  for_each_model_seed(60, [&](std::uint64_t seed) { WindowsModel(seed).run(200); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
