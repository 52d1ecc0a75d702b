#pragma once
// Start-up and run: run_app installs the logger before anything logs and
// prepares the process, winui_start installs the logger (for a start without
// run_app) and the hooks that connect the reactive runtime to the UI thread
// and enters the backend's loop, and on_window_ready builds the tree and the
// root view once the main window exists.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/core/backend/backend.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/spec/renderer.hpp"

namespace orv_core::shell {

using tree::NodeId;

// Builds the application's root view under `parent` (the main window's
// root), with the view's owner scope current.
using RootView = std::function<void(NodeId parent)>;

// How long after the window is ready the ORV_AUTODRIVE script runs.
inline constexpr std::uint32_t kAutodriveDelayMs = 800;

// What the backend's start gives winui_start.
class BackendStart {
 public:
  // Called once, on the UI thread, when the main window and its root view
  // exist: the backend the tree will own, the root view and the content size.
  using WindowReady =
      std::move_only_function<void(std::unique_ptr<Backend>, NativeHandle root_view, double width,
                                   double height)>;

  virtual ~BackendStart() = default;
  // "winui" for the native backend, "mock" for a test double.
  virtual std::string_view name() const = 0;
  // The loop's post queue; safe from any thread.
  virtual UiLoopPost loop_post() = 0;
  // Opens the main window, calls `ready`, runs the loop until it ends. The
  // natively rendered piece kinds are the backend's from here on.
  virtual void run(orv_spec::RendererMap renderers, const orv_spec::AppConfig& config,
                   WindowReady ready) = 0;
};

// Navigation and automation services the start-up sequence calls when their
// modules have installed them; absent ones are skipped. Routing starts as
// the thread's route table.
struct StartServices {
  // The automation engine's start (recorder, action log, server), first of
  // all so that it sees the whole start-up.
  std::function<void()> script_start{};
  std::function<bool(std::string_view url)> route_url{};
  std::function<std::optional<std::string>()> current_route_path{};
  std::function<void(std::string_view commands)> run_autodrive{};
  // The automation engine's first step once this instance has its window:
  // an instance that hands its command line to a running one ends before
  // that, and must leave the running one's files alone.
  std::function<void()> window_ready{};
};
StartServices& start_services();

void run_app(orv_spec::AppConfig config, BackendStart& backend, RootView root_view);
void winui_start(orv_spec::RendererMap renderers, orv_spec::AppConfig config, BackendStart& backend,
                 RootView root_view);
void on_window_ready(std::unique_ptr<Backend> backend, NativeHandle root_view, double width,
                     double height, const RootView& build_root);

// The handler of the main root's system-settings event `kind` (8 or 9; any
// other kind means 9), called with the event's byte; none clears it.
void set_system_settings_handler(std::uint8_t kind, std::function<void(std::uint8_t)> handler);

// The process-wide backend name, set once.
std::optional<std::string> backend_name();

// The lifecycle events the start-up sequence raises: 0 started, 1 window
// ready, 8 terminated (once per process however often it is raised). 2 and
// 4 resume the frame clock, 5 pauses it.
void lifecycle_event(std::uint8_t kind);

// The size classes last stored for a window root.
std::optional<std::pair<std::uint8_t, std::uint8_t>> window_size_class(NodeId root);

}  // namespace orv_core::shell
