#pragma once
// The application's windows on this UI thread: each is a root node of the
// element tree with a record (name, remembered-frame key, kind, owner scope,
// close callbacks, state signal, key and auxiliary flags). The registry turns
// native window events into reactive updates, closes windows in order,
// remembers and restores frames, and ends the application when the last
// window that keeps it alive closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/app_config.hpp"

namespace orv_core::windows {

using tree::NodeId;

// The native window events a window root handles.
namespace window_event {
inline constexpr std::uint8_t content_resized = tree::event_kind::window_resized;
inline constexpr std::uint8_t close_requested = tree::event_kind::close_requested;
inline constexpr std::uint8_t activation = tree::event_kind::window_activated;
inline constexpr std::uint8_t state_changed = tree::event_kind::window_state_changed;
}  // namespace window_event

// A top-level native window; once a close was requested it counts as closing.
struct NativeWindow {
  bool close_requested = false;
};
// A window hosted by something else: closed at once on request.
struct HostedWindow {
  tree::AnyValue payload;
};
// A window shown inside the tree through a node; a request sets its flag
// and tells the node.
struct InlineWindow {
  NodeId node;
  std::shared_ptr<bool> closed;
};
using WindowKind = std::variant<NativeWindow, HostedWindow, InlineWindow>;

using CloseCallbacks = std::shared_ptr<std::vector<std::function<void()>>>;

struct WindowRecord {
  std::optional<std::string> name;
  std::optional<std::string> frame_key;
  WindowKind kind;
  NodeId root;
  orv_reactive::Scope scope;
  CloseCallbacks on_close;
  orv_reactive::Signal<WindowState> state;
  std::shared_ptr<WindowState> native_state;
  bool auxiliary = false;
  bool key = false;
  std::uint8_t role = 0;
};

void install_window_config(orv_spec::AppConfig config);
const std::optional<orv_spec::AppConfig>& window_config();

void register_main_window(NodeId root, orv_reactive::Scope scope);
void register_window(NodeId root, std::optional<std::string> name, std::uint8_t role,
                     orv_reactive::Scope scope, WindowKind kind);

NodeId key_window();
std::optional<NodeId> focused_window();
std::optional<NodeId> registered_current_window();
std::optional<NodeId> window_by_name(std::string_view name);
std::optional<NodeId> window_root_by_name(std::string_view name);
std::vector<NodeId> window_ids();
// Notified on every change of the registry; tracked by reading.
void track_windows();

// Ties a search field to the window of the innermost toolbar scope (else
// the current window).
void register_search_field(NodeId node);
std::optional<NodeId> key_window_search_field();
void unregister_search_field(NodeId node);

void request_close(NodeId window);
void close_window_now(NodeId window);
void raise_window(NodeId window);
// Brings forward the key window, else the current window while it is
// registered: where a second instance's command line is shown.
void raise_front_window();
void set_window_state(NodeId window, WindowState state);
std::optional<WindowState> window_state_untracked(NodeId window);
// Gives the window the frame remembered under `key`: its size, cut to the
// largest monitor's work area; its position only when enough of the window
// then shows on a monitor; and its maximised state.
void restore_window_frame(NodeId window, std::string_view key);
void save_all_window_frames();
void quit_from_status_item();
void on_window_event(NodeId window, const tree::NativeEvent& event);

}  // namespace orv_core::windows
