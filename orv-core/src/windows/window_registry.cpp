/*
 * Keeps the list of open windows and carries out what happens to them: registration, focus, state,
 * remembered frames, closing and the end of the application. Requests from the application and
 * events from the native side meet in the same records, which are looked up by root node. Registry
 * borrows are kept short: a function copies what it needs, lets the borrow go, and then notifies
 * readers or calls the backend, as those calls may come back here. Closing a window takes its
 * record out first, then tears down its scope and nodes, runs its callbacks, and finally decides
 * whether the application ends.
 */
#include "orv/core/windows/window_registry.hpp"

#include <algorithm>
#include <cmath>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/frames/window_frames.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/window_size.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::windows {
namespace {

using orv_reactive::Scope;
using orv_reactive::Signal;

// Overlap with a monitor's work area that makes a remembered position count
// as visible.
constexpr double kMinVisibleWidth = 64;
constexpr double kMinVisibleHeight = 32;

// Reached through state(), which every function here uses instead of holding its own copy.
struct WindowsState {
  // In order of registration; lookups take the first match.
  orv::BorrowCell<std::vector<WindowRecord>> registry;
  // Created on first use by windows_trigger().
  std::optional<orv_reactive::Trigger> trigger;
  // Set when the main window is registered and not cleared when it closes, so
  // registered_current_window() checks it against the registry.
  std::optional<NodeId> current_window;
  // True while quit_from_status_item() closes a window, so that the close does not end the
  // application by itself.
  bool closing_all = false;
  // How often the application was asked to end. A close made while another
  // is under way (by a clean-up of its scope, a close callback) may be the
  // one that ends it; the close around it then must not end it again.
  std::uint64_t quits = 0;
  std::optional<orv_spec::AppConfig> config;
  // Holds a field at most once; the newest entry of a window is the one that counts.
  orv::BorrowCell<std::vector<std::pair<NodeId, NodeId>>> search_fields;  // (window, field)
};

WindowsState& state() { return shell::thread_record<WindowsState>(); }

// Created in the root scope, not in the scope of whoever asks first: disposing a closed window's
// scope must not take the trigger with it.
orv_reactive::Trigger windows_trigger() {
  WindowsState& s = state();
  if (!s.trigger)
    s.trigger = orv_reactive::with_scope(Scope::root(), [] { return orv_reactive::Trigger::create(); });
  return *s.trigger;
}
void notify_windows() { windows_trigger().notify(); }

// Only native windows have a stage between the request and the close. Hosted windows close at
// once, and inline ones carry their own `closed` flag.
bool is_closing(const WindowRecord& record) {
  const auto* native = std::get_if<NativeWindow>(&record.kind);
  return native && native->close_requested;
}

// Runs `f` on the window's record, if registered; answers whether it was.
template <class F>
bool with_record(NodeId window, F&& f) {
  // The registry stays mutably borrowed while `f` runs, so `f` may only read or change the record.
  // Callers copy out a signal or a decision and act on it after the return.
  auto registry = state().registry.borrow_mut();
  for (WindowRecord& record : *registry) {
    if (record.root != window) continue;
    f(record);
    return true;
  }
  return false;
}

bool is_native_registered(NodeId window) {
  bool native = false;
  with_record(window, [&](WindowRecord& r) { native = std::holds_alternative<NativeWindow>(r.kind); });
  return native;
}

// Must be called without a registry borrow, like the other backend calls here.
void send_change(NodeId root, WindowChange change) {
  shell::backend_call([&](tree::NodeOps& t) { t.apply_window_spec(root, tree::AnyValue::of(change)); });
}

void save_frame(NodeId root, const std::string& key, WindowState window_state) {
  // A minimised or full-screen frame is not the one to come back to.
  if (window_state == WindowState::Minimised || window_state == WindowState::FullScreen) return;
  // The position comes from the native window, the size from the laid-out root where there is one.
  // Without a native frame nothing is written, and the frame saved earlier stays.
  const std::optional<tree::Rect> native =
      shell::backend_call([&](tree::NodeOps& t) { return t.window_frame(root); });
  if (!native) return;
  const std::optional<tree::Rect> laid_out = shell::tree_node_frame(root);
  const tree::Rect& size = laid_out ? *laid_out : *native;
  frames::save_window_frame(key, {native->x, native->y, size.width, size.height,
                                  window_state == WindowState::Maximised});
}

// Length shared by two intervals; negative when there is a gap between them. A window at x 1900,
// 800 wide, on a monitor from 0 to 1920 gives min(2700, 1920) - max(1900, 0) = 20, less than the
// 64 needed to count as visible.
double overlap(double a, double a_size, double b, double b_size) {
  return std::min(a + a_size, b + b_size) - std::max(a, b);
}

// One monitor must show enough in both directions; parts on several monitors are not added up.
// With no monitors to judge by, the position is accepted.
bool position_visible(const frames::WindowFrame& f, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return true;
  return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
    const tree::Rect& area = m.work_area;
    // A comparison with NaN is false, so such a monitor fails the test.
    return overlap(f.x, f.width, area.x, area.width) >= kMinVisibleWidth &&
           overlap(f.y, f.height, area.y, area.height) >= kMinVisibleHeight;
  });
}

// A frame remembered on a larger screen is cut to the largest work area, so
// its edges stay within reach. Monitors without a usable work area, and a
// list without any, leave it as it was.
frames::WindowFrame fit_to_largest_monitor(frames::WindowFrame f, const std::vector<Monitor>& monitors) {
  const tree::Rect* largest = nullptr;
  for (const Monitor& m : monitors) {
    const tree::Rect& area = m.work_area;
    // Written as a negated test so that NaN sizes are skipped too.
    if (!(area.width > 0 && area.height > 0 && std::isfinite(area.width) && std::isfinite(area.height))) continue;
    if (!largest || area.width * area.height > largest->width * largest->height) largest = &area;
  }
  if (!largest) return f;
  // Each side is cut on its own and the position is kept: 3000x1200 on a largest area of 2560x1440
  // becomes 2560x1200.
  f.width = std::min(f.width, largest->width);
  f.height = std::min(f.height, largest->height);
  return f;
}

// Called after `closed` has left the registry, so what is found there are the windows that remain.
// Auxiliary windows neither keep the application running nor end it by closing; those still open
// are closed along with the last ordinary one.
void end_application_if_last(const WindowRecord& closed) {
  if (closed.auxiliary) return;
  {
    // The borrow ends with this block, since the closes below borrow the registry mutably.
    auto registry = state().registry.borrow();
    if (std::any_of(registry->begin(), registry->end(), [](const WindowRecord& r) { return !r.auxiliary; }))
      return;
  }
  if (state().closing_all || status::keeps_running()) return;
  // Runs over a copy of the ids, because each close erases from the registry. These closes return
  // early above, as their windows are auxiliary.
  for (NodeId id : window_ids()) close_window_now(id);
  // Tells a close_window_now() further up the stack that the end has already been handled.
  ++state().quits;
  lifecycle::lifecycle_event(static_cast<std::uint8_t>(lifecycle::LifecyclePhase::WillTerminate));
  shell::backend_quit();
}

}  // namespace

void install_window_config(orv_spec::AppConfig config) { state().config = std::move(config); }
const std::optional<orv_spec::AppConfig>& window_config() { return state().config; }

// The config must be installed before this call for its frame key to take effect. Registration
// comes before the restore, which stores the key in the record and sends a size only to a
// registered native window.
void register_main_window(NodeId root, Scope scope) {
  register_window(root, std::nullopt, 0, scope, NativeWindow{});
  state().current_window = root;
  const std::optional<orv_spec::AppConfig>& config = state().config;
  if (config && config->frame_key) restore_window_frame(root, std::string(*config->frame_key));
}

// The new window becomes the key window. Its state signal and the effect on it belong to `scope`,
// so they go when close_window_now() disposes that scope.
void register_window(NodeId root, std::optional<std::string> name, std::uint8_t role, Scope scope,
                     WindowKind kind) {
  WindowRecord record;
  record.name = std::move(name);
  record.kind = std::move(kind);
  record.root = root;
  record.scope = scope;
  record.on_close = std::make_shared<std::vector<std::function<void()>>>();
  // Shared with the effect below: on_window_event() writes the reported state through the record,
  // and the effect reads it.
  record.native_state = std::make_shared<WindowState>(WindowState::Normal);
  record.auxiliary = role != 0;
  record.key = true;
  record.role = role;
  orv_reactive::with_scope(scope, [&] {
    const Signal<WindowState> window_state = Signal<WindowState>::create(WindowState::Normal);
    record.state = window_state;
    // Carries a state written by the application to the native window; a
    // state the native window reported itself is not echoed back.
    orv_reactive::Effect::create([root, window_state, native = record.native_state,
                                  last = std::make_shared<WindowState>(WindowState::Normal)] {
      // The only tracked read. If the user maximises the window, native_state is already Maximised
      // when the signal changes, so nothing is sent; if the application then writes Normal, the
      // two differ and the change goes out.
      const WindowState wanted = window_state.get();
      if (wanted == *last) return;
      orv_reactive::untrack([&] {
        if (wanted != *native && is_native_registered(root)) send_change(root, StateChange{wanted});
      });
      *last = wanted;
    });
  });
  // Read now, because the record is moved into the registry below.
  const bool native = std::holds_alternative<NativeWindow>(record.kind);
  {
    auto registry = state().registry.borrow_mut();
    // Keeps at most one window marked as key.
    for (WindowRecord& other : *registry) other.key = false;
    registry->push_back(std::move(record));
  }
  notify_windows();
  // Every native window hears its own close button, size and activation;
  // without this a further window could only hide, never close.
  if (native) {
    class WindowHandler final : public tree::NodeHandler {
     public:
      // Holds the id, not the record: an event that arrives after the close finds no record to
      // change.
      explicit WindowHandler(NodeId root) : root_(root) {}
      void handle(const tree::NativeEvent& event) override { on_window_event(root_, event); }

     private:
      NodeId root_;
    };
    shell::backend_call([&](tree::NodeOps& t) { t.add_handler(root, std::make_shared<WindowHandler>(root)); });
  }
}

// Falls back to the backend's main root, so callers get an id even when no window is marked as
// key.
NodeId key_window() {
  if (std::optional<NodeId> window = focused_window()) return *window;
  return shell::backend_main_root();
}

// Passes over a key window that is on its way out, so a window being closed no longer counts as
// focused.
std::optional<NodeId> focused_window() {
  auto registry = state().registry.borrow();
  for (const WindowRecord& r : *registry) {
    if (!r.key || is_closing(r)) continue;
    if (const auto* inline_window = std::get_if<InlineWindow>(&r.kind);
        inline_window && inline_window->closed && *inline_window->closed)
      continue;
    return r.root;
  }
  return std::nullopt;
}

std::optional<NodeId> registered_current_window() {
  const std::optional<NodeId> current = state().current_window;
  if (!current) return std::nullopt;
  auto registry = state().registry.borrow();
  for (const WindowRecord& r : *registry)
    if (r.root == *current) return current;
  return std::nullopt;
}

// A window without a name matches nothing, not even an empty `name`. One whose close was requested
// is skipped, so its name can already be used for another.
std::optional<NodeId> window_by_name(std::string_view name) {
  auto registry = state().registry.borrow();
  for (const WindowRecord& r : *registry)
    if (r.name == name && !is_closing(r)) return r.root;
  return std::nullopt;
}

// Unlike window_by_name(), answers the root the content is shown in, which for an inline window is
// that of the main window.
std::optional<NodeId> window_root_by_name(std::string_view name) {
  std::optional<bool> inline_match;
  {
    auto registry = state().registry.borrow();
    for (const WindowRecord& r : *registry) {
      if (r.name != name || is_closing(r)) continue;
      if (!std::holds_alternative<InlineWindow>(r.kind)) return r.root;
      inline_match = true;
      break;
    }
  }
  // An inline window lives in the main window.
  if (inline_match) return shell::backend_main_root();
  return std::nullopt;
}

// Returns a copy, so callers can close windows while they go through it.
std::vector<NodeId> window_ids() {
  std::vector<NodeId> ids;
  auto registry = state().registry.borrow();
  for (const WindowRecord& r : *registry) ids.push_back(r.root);
  return ids;
}

// Makes the running reader depend on the list of windows, on which one is key and on close
// requests; the window state has a signal of its own.
void track_windows() { windows_trigger().track(); }

void register_search_field(NodeId node) {
  WindowsState& s = state();
  // The window is the one whose toolbar is being built at this moment, so the call belongs inside
  // that toolbar's scope.
  const NodeId window = toolbar::toolbar_scope_window();
  auto fields = s.search_fields.borrow_mut();
  // Registering again moves the field to the end, where it becomes its window's newest.
  std::erase_if(*fields, [&](const auto& pair) { return pair.second == node; });
  fields->emplace_back(window, node);
}

std::optional<NodeId> key_window_search_field() {
  const NodeId window = key_window();
  auto fields = state().search_fields.borrow();
  // Searched from the end: the field registered last wins, and once it is unregistered the one
  // before it takes over again.
  for (auto it = fields->rbegin(); it != fields->rend(); ++it)
    if (it->first == window) return it->second;
  return std::nullopt;
}

void unregister_search_field(NodeId node) {
  std::erase_if(*state().search_fields.borrow_mut(), [&](const auto& pair) { return pair.second == node; });
}

// Asks for a close in the way the kind of window needs. The choice is made under the borrow and
// carried out after it, because close_window_now() borrows the registry itself. A native window
// stays registered, marked as closing, until close_window_now() runs for it.
void request_close(NodeId window) {
  enum class Then { nothing, native_close, close_now, tell_node };
  Then then = Then::nothing;
  NodeId node;
  with_record(window, [&](WindowRecord& r) {
    if (auto* native = std::get_if<NativeWindow>(&r.kind)) {
      // The first request finds false and goes to the backend; a repeated one finds true and does
      // nothing.
      if (!std::exchange(native->close_requested, true)) then = Then::native_close;
    } else if (std::holds_alternative<HostedWindow>(r.kind)) {
      then = Then::close_now;
    } else if (auto* inline_window = std::get_if<InlineWindow>(&r.kind)) {
      // An inline window without a `closed` flag, or with it already set, is left alone.
      if (inline_window->closed && !*inline_window->closed) {
        *inline_window->closed = true;
        node = inline_window->node;
        then = Then::tell_node;
      }
    }
  });
  notify_windows();
  switch (then) {
    case Then::native_close: shell::backend_request_window_close(window); break;
    case Then::close_now: close_window_now(window); break;
    case Then::tell_node: shell::tree_update_props(node, tree::AnyValue::of(std::uint8_t{2})); break;
    case Then::nothing: break;
  }
}

// Ends a window of any kind, whether or not a request came before. An id that is not registered is
// ignored, which makes a second close of the same window harmless.
void close_window_now(NodeId window) {
  // Compared at the end, to notice that a nested close has ended the application meanwhile.
  const std::uint64_t quits = state().quits;
  std::optional<WindowRecord> closed;
  {
    auto registry = state().registry.borrow_mut();
    const auto it = std::find_if(registry->begin(), registry->end(),
                                 [&](const WindowRecord& r) { return r.root == window; });
    if (it == registry->end()) return;
    // Taken out before any clean-up or callback runs, so that code called from here no longer
    // finds the window and cannot close it twice.
    closed = std::move(*it);
    registry->erase(it);
  }
  notify_windows();
  const WindowRecord& r = *closed;
  // Saved while the native window, its layout and its state signal still exist; the steps below
  // remove them.
  if (r.frame_key && std::holds_alternative<NativeWindow>(r.kind))
    save_frame(r.root, *r.frame_key, r.state.try_with([](WindowState s) { return s; })
                                         .value_or(WindowState::Normal));
  frame::remove_node_frames(r.root.to_word());
  toolbar::toolbar_forget_window(r.root);
  // Runs the clean-ups of the window's content, which may close further windows.
  r.scope.dispose();
  ambient::forget_window_ambient(r.root);

  // An inline window is a node inside another window's tree, so only that node goes. Other windows
  // are emptied child by child before the backend closes them.
  if (const auto* inline_window = std::get_if<InlineWindow>(&r.kind)) {
    const NodeId node = inline_window->node;
    shell::backend_call([&](tree::NodeOps& t) {
      t.remove_window_root(node);
      t.remove_node(node);
    });
  } else {
    while (const std::optional<NodeId> child = shell::tree_first_child(r.root)) shell::tree_remove(*child);
    shell::backend_close_window(r.root);
  }
  // Views of removed nodes are released by the next layout pass, so one is run here.
  shell::backend_call([](tree::NodeOps& t) {
    t.mark_layout_dirty();
    t.layout_if_dirty();
  });
  // The callbacks come last and see the window already gone.
  for (const std::function<void()>& callback : *r.on_close) callback();
  // If a callback closed the last ordinary window, that inner close has raised the count from,
  // say, 0 to 1, and this one must not quit again.
  if (state().quits == quits) end_application_if_last(r);
}

void raise_window(NodeId window) {
  bool raise = false;
  {
    auto registry = state().registry.borrow_mut();
    const auto it = std::find_if(registry->begin(), registry->end(), [&](const WindowRecord& r) {
      return r.root == window && std::holds_alternative<NativeWindow>(r.kind) && !is_closing(r);
    });
    if (it != registry->end()) {
      // Marked as key here already, without waiting for the activation event.
      for (WindowRecord& other : *registry) other.key = &other == &*it;
      raise = true;
    }
  }
  if (!raise) return;
  notify_windows();
  shell::backend_raise_window(window);
}

// Prefers the focused window and otherwise takes the main window, provided it is still registered.
void raise_front_window() {
  if (const std::optional<NodeId> front = focused_window().or_else(registered_current_window)) raise_window(*front);
}

void set_window_state(NodeId window, WindowState window_state) {
  std::optional<Signal<WindowState>> signal;
  // Only the signal is taken out under the borrow. The effect that reacts to it looks into the
  // registry itself.
  with_record(window, [&](WindowRecord& r) { signal = r.state; });
  // An unregistered window has no state to write.
  if (signal) signal->set(window_state);
}

// Empty when the window is not registered or its signal can no longer be read.
std::optional<WindowState> window_state_untracked(NodeId window) {
  std::optional<Signal<WindowState>> signal;
  with_record(window, [&](WindowRecord& r) { signal = r.state; });
  if (!signal) return std::nullopt;
  return orv_reactive::untrack([&] { return signal->try_get(); });
}

void restore_window_frame(NodeId window, std::string_view key) {
  // Stored even if no frame was saved yet, so that the first close under this key saves one.
  with_record(window, [&](WindowRecord& r) { r.frame_key = std::string(key); });
  std::optional<frames::WindowFrame> frame = frames::load_window_frame(key);
  // A hand-edited or damaged file must not give the window an absurd size.
  if (!frame || frame->width > shell::kMaxWindowSide || frame->height > shell::kMaxWindowSide) return;
  std::vector<Monitor> monitors = shell::backend_monitors();
  // Before the position is judged: it must be visible at the size it gets.
  frame = fit_to_largest_monitor(*frame, monitors);
  // Without a list of monitors the main root's frame stands in as the only work area. If that is
  // unknown too, the area is empty, no position counts as visible, and only the size is restored.
  if (monitors.empty()) {
    const tree::Rect main = shell::tree_main_root_frame().value_or(tree::Rect{});
    const tree::Rect area{0, 0, main.width, main.height};
    monitors.push_back(Monitor{area, area, 1});
  }
  if (is_native_registered(window)) {
    ContentSizeChange change{orv_geometry::Size{frame->width, frame->height}, std::nullopt};
    // Left out when too little of the window would show; the size still applies.
    if (position_visible(*frame, monitors)) change.position = orv_geometry::Point{frame->x, frame->y};
    send_change(window, change);
  }
  // Goes through the state signal, so the effect from register_window() passes it to the native
  // window.
  if (frame->maximised) set_window_state(window, WindowState::Maximised);
}

void save_all_window_frames() {
  std::vector<std::pair<NodeId, std::string>> keyed;
  {
    // Collected first, because window_state_untracked() borrows the registry again.
    auto registry = state().registry.borrow();
    for (const WindowRecord& r : *registry)
      if (r.frame_key && std::holds_alternative<NativeWindow>(r.kind)) keyed.emplace_back(r.root, *r.frame_key);
  }
  for (const auto& [root, key] : keyed)
    save_frame(root, key, window_state_untracked(root).value_or(WindowState::Normal));
}

// Closes the windows with the check for the last one switched off, then ends the application once,
// here.
void quit_from_status_item() {
  for (NodeId id : window_ids()) {
    // Cleared however the close ends: left set by a fault, no later close
    // of the last window would end the application.
    const orv::Restore closing(state().closing_all, true);
    close_window_now(id);
  }
  ++state().quits;
  lifecycle::lifecycle_event(static_cast<std::uint8_t>(lifecycle::LifecyclePhase::WillTerminate));
  shell::backend_quit();
}

void on_window_event(NodeId window, const tree::NativeEvent& event) {
  switch (event.kind) {
    case window_event::content_resized: {
      const auto* size = event.payload_as<shell::RootResized>();
      if (!size) return;
      // The tree gets the new size before the size class is derived from it.
      shell::backend_call([&](tree::NodeOps& t) { t.set_window_size(window, size->width, size->height); });
      ambient::set_window_size_class(window, ambient::compute_size_class(window, size->width, size->height));
      return;
    }
    case window_event::close_requested:
      // Not inside the native callback: the close runs from the message loop.
      orv_reactive::post_to_main([window] { close_window_now(window); });
      return;
    case window_event::activation: {
      const auto* active = event.payload_as<std::uint8_t>();
      if (!active) return;
      {
        auto registry = state().registry.borrow_mut();
        for (WindowRecord& r : *registry) {
          // A window losing activation clears only its own mark. If B's activation arrives before
          // A's deactivation, B stays the key window.
          if (*active) r.key = r.root == window;
          else if (r.root == window) r.key = false;
        }
      }
      notify_windows();
      return;
    }
    case window_event::state_changed: {
      const auto* reported = event.payload_as<std::uint8_t>();
      // Checked before the cast: values above 3 are no WindowState.
      if (!reported || *reported > 3) return;
      const auto value = static_cast<WindowState>(*reported);
      std::optional<Signal<WindowState>> signal;
      // native_state is written before the signal is set; in the other order the effect could send
      // the reported state back to the window.
      with_record(window, [&](WindowRecord& r) {
        *r.native_state = value;
        signal = r.state;
      });
      if (signal) signal->set(value);
      return;
    }
    default: return;
  }
}

}  // namespace orv_core::windows
