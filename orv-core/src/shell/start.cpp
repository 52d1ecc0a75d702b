/*
 * Takes an application from its configuration to a running window, then keeps the main root's size
 * class, settings events and reported location current. run_app prepares the process and calls
 * winui_start, which installs the posters and hooks and gives control to backend.run. The backend
 * calls back into on_window_ready, which builds the tree and the root view and posts the launch
 * work. Services and settings handlers belong to one thread, while the backend name is shared by
 * the process under a mutex.
 */
#include "orv/core/shell/start.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "orv/base/env_text.hpp"
#include "orv/base/file_size_signal.hpp"
#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/base/standard_streams.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/logger/logger.hpp"
#include "orv/core/nav/default_nav_store.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/shell/window_size.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/localization/state.hpp"
#include "orv/core/shell/shell_services.hpp"
#include "orv/process/deep_link.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/reactive.hpp"

namespace orv_core::shell {
namespace {

std::mutex& name_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<std::string>& name_slot() {
  static std::optional<std::string> name;
  return name;
}
void set_backend_name(std::string_view name) {
  std::lock_guard lock(name_mutex());
  // The first name stays for the rest of the process; a later start does not replace it.
  if (!name_slot()) name_slot() = std::string(name);
}

// The handlers of the main root's system-settings events (8 and 9).
struct SettingsHandlers {
  // Shared pointers, so a running handler stays alive through the caller's copy after its slot is
  // overwritten.
  std::shared_ptr<const std::function<void(std::uint8_t)>> kind8, kind9;
};
SettingsHandlers& settings_handlers() { return thread_record<SettingsHandlers>(); }

// Any kind other than system_setting_8 picks kind8's neighbour, so callers pass only the two
// settings kinds. Without a handler or a byte payload the event is ignored.
void run_settings_handler(std::uint8_t kind, const NativeEvent& event) {
  const SettingsHandlers& handlers = settings_handlers();
  // A copy: the handler may replace itself.
  const auto handler = kind == event_kind::system_setting_8 ? handlers.kind8 : handlers.kind9;
  const std::uint8_t* byte = event.payload_as<std::uint8_t>();
  if (handler && byte) (*handler)(*byte);
}

// Before each post the main poster must exist (the fixed fault otherwise).
void post_main(OneShot call) { orv_reactive::post_to_main(std::move(call)); }

// The window registry's own handler on the main root brings the ambient
// size class up to date on a resize; this keeps the shell's record.
void store_size_class(NodeId root, double width, double height) {
  // Height class first, then width class; window_size_class returns the pair in this same order.
  core_state().size_classes[root.to_word()] = {height_size_class(height), width_size_class(width)};
}

// Sits on the main root from on_window_ready on. A resize goes to the tree first and then to the
// size class record; without its payload it changes neither.
class RootWindowHandler final : public tree::NodeHandler {
 public:
  explicit RootWindowHandler(NodeId root) : root_(root) {}
  void handle(const NativeEvent& event) override {
    switch (event.kind) {
      case event_kind::root_resized: {
        const RootResized* size = event.payload_as<RootResized>();
        if (!size) return;
        tree_resize_root(size->width, size->height);
        store_size_class(root_, size->width, size->height);
        return;
      }
      case event_kind::open_url: {
        if (const std::string* url = event.payload_as<std::string>()) nav::open_url(*url);
        return;
      }
      case event_kind::system_setting_8:
      case event_kind::system_setting_9: run_settings_handler(event.kind, event); return;
      default: return;
    }
  }

 private:
  NodeId root_;
};

// No route function and no current route both read as the empty string, so launch_routing cannot
// tell them apart.
std::string current_route() {
  const auto& path = start_services().current_route_path;
  return path ? path().value_or(std::string()) : std::string();
}

// Routes the launch link before the first location report, so that report already shows where the
// link led. Afterwards a turn-end hook reports changes only.
void launch_routing() {
  if (std::optional<std::string> link = urls::launch_deep_link()) {
    const auto& route = start_services().route_url;
    // A missing route function counts as no match and is logged the same way.
    if (!route || !route(*link))
      ORV_LOG(orv::log::warn, "orv_core", "launch deep link {} did not match a route",
              orv::utf8::sanitize(*link));
  }
  orv_process::pending_deep_link_take();  // considered above, wherever the link came from
  // Shared with the hook, which needs the last reported route after this function has returned.
  // Only the route at the end of a turn counts: going from "/a" to "/b" and back to "/a" within
  // one turn reports nothing.
  auto reported = std::make_shared<std::string>(current_route());
  tree_report_location(*reported);
  orv_reactive::Runtime::current().add_turn_end_hook([reported] {
    std::string now = current_route();
    if (now == *reported) return;
    *reported = std::move(now);
    tree_report_location(*reported);
  });
}

}  // namespace

StartServices& start_services() {
  // One record per thread, so services must be set on the thread that runs the shell. Only the two
  // routing functions are given here; callers test each service before use.
  thread_local StartServices services{.route_url = nav::route_url,
                                      .current_route_path = nav::current_route_path};
  return services;
}

void set_system_settings_handler(std::uint8_t kind, std::function<void(std::uint8_t)> handler) {
  // An empty function is stored as a null pointer, which makes passing one the way to remove a
  // handler and keeps run_settings_handler's null test sufficient.
  auto shared = handler ? std::make_shared<const std::function<void(std::uint8_t)>>(std::move(handler))
                        : nullptr;
  SettingsHandlers& handlers = settings_handlers();
  auto& slot = kind == event_kind::system_setting_8 ? handlers.kind8 : handlers.kind9;
  auto replaced = std::exchange(slot, std::move(shared));  // dropped after the store
}

// Returns a copy made under the lock; empty until winui_start has stored a name.
std::optional<std::string> backend_name() {
  std::lock_guard lock(name_mutex());
  return name_slot();
}

// Empty for a root whose size was never recorded, which is different from any size class.
std::optional<std::pair<std::uint8_t, std::uint8_t>> window_size_class(NodeId root) {
  const auto& classes = core_state().size_classes;
  const auto it = classes.find(root.to_word());
  if (it == classes.end()) return std::nullopt;
  return it->second;
}

void lifecycle_event(std::uint8_t kind) { lifecycle::lifecycle_event(kind); }

void run_app(orv_spec::AppConfig config, BackendStart& backend, RootView root_view) {
  // Before any file is opened, so none takes the number of a closed stream
  // and receives log lines.
  orv::open_missing_standard_streams();
  // A file size limit then fails the write at hand, which every writer
  // handles, instead of ending the run and leaving its temporary behind.
  orv::fail_writes_past_file_size_limit();
  // Before anything that may log, so the automation server's and the
  // catalogues' start-up lines honour ORV_LOG and read like every other.
  logger::log_init();
  if (const auto& script_start = start_services().script_start) script_start();
  orv_spec::RendererMap renderers = orv_spec::renderer_registry_build();
  orv_localization::add_preferred_locales({});
  // An application that installed its own store keeps it.
  if (!nav::has_nav_store()) nav::install_default_nav_store();
  // Without a default locale the supported list is not used either.
  if (config.locales && !config.locales->default_locale.empty())
    setup_app_localization(config.locales->default_locale, config.locales->supported);
  // Runs before winui_start, which derives the window title and the application name from the
  // title. The callback's text replaces the configured title even when it is empty.
  if (config.title_callback) {
    std::string title;
    config.title_callback(title);
    config.title = std::move(title);
  }
  winui_start(std::move(renderers), std::move(config), backend, std::move(root_view));
}

void winui_start(orv_spec::RendererMap renderers, orv_spec::AppConfig config, BackendStart& backend,
                 RootView root_view) {
  logger::log_init();
  set_backend_name(backend.name());
  // An explicit window title or application name wins. With the title "Notes" and neither of them
  // set, both become "Notes".
  if (!config.window_title && !config.title.empty()) config.window_title = config.title;
  // Text that does not parse leaves the configured size in place.
  if (std::optional<std::string> text = orv::env_text("ORV_WINDOW")) {
    if (std::optional<WindowSize> size = parse_window_size(*text))
      config.window_size = {size->width, size->height};
  }
  if (!config.app_name && !config.title.empty()) config.app_name = config.title;
  // Comes after the title, size and name are filled in, so the window configuration holds their
  // final values.
  windows::install_window_config(config);
  orv_process::set_after_panic_hook(reset_reactive_turn);
  // Must come before install_flush_waker: that may post at once when a flush is already scheduled,
  // and posting without a loop panics.
  set_ui_loop_post(backend.loop_post());
  install_main_poster();
  install_delayed_poster();
  install_flush_waker();
  install_spawn_hook();
  // The tree is held only while the frame is requested; after_backend_call runs once it is
  // released. The returned handle owns the request, and cancelling the handle cancels it.
  frame::install_frame_hook([](std::uint64_t node, frame::FrameInfoCallback callback) {
    FrameRequest request = with_tree([&](tree::NodeOps& t) {
      return t.request_frame(NodeId::from_word(node), [callback = std::move(callback)](
                                                          double time) mutable {
        callback(frame::FrameInfo{.time = time});
      });
    });
    after_backend_call();
    return frame::FrameCancelHandle([request = std::move(request)]() mutable { request.cancel(); });
  });
  set_event_consumer(event_kind::lifecycle, [](BackendEvent& event) {
    if (const std::uint8_t* kind = event.payload.get_if<std::uint8_t>()) lifecycle_event(*kind);
  });
  present::install_present_answers();
  // Tests the stored name, so the first backend started in the process decides.
  if (backend_name() != "mock") std::atexit(lifecycle::lifecycle_exit_hook);
  lifecycle::begin_run(config.app_name.value_or(std::string()), config.version);
  lifecycle_event(0);
  // The callback holds root_view by reference, so the backend may call it only while run has not
  // returned. The lifecycle event after it marks the end of the run and waits for that return.
  backend.run(std::move(renderers), config,
              [&root_view](std::unique_ptr<Backend> native, NativeHandle root, double width,
                           double height) {
                on_window_ready(std::move(native), root, width, height, root_view);
              });
  lifecycle_event(8);
}

// The order matters throughout: event sink, tree, root handler, root view, first layout, services,
// and last the work posted to the loop.
void on_window_ready(std::unique_ptr<Backend> backend, NativeHandle root_view, double width,
                     double height, const RootView& build_root) {
  if (const auto& ready = start_services().window_ready) ready();
  // Before the tree exists: the first native event of any view already has
  // a way in. The pump turns a list's display entries into rows.
  backend->set_event_sink([](std::uint64_t node, NativeEvent event, std::uint64_t) {
    deliver_native_event(NodeId::from_word(node), std::move(event));
  });
  // The tree takes over the backend here, which is why the sink had to be set on it before.
  auto tree = std::make_unique<tree::Tree>(std::move(backend), root_view, width, height);
  connect_tree_to_shell(*tree);
  const NodeId main_root = tree->main_root();
  install_tree(std::move(tree));
  settings::refresh_reduce_motion();
  // Seeds the record from the opening size, so window_size_class has an answer before the first
  // resize.
  store_size_class(main_root, width, height);
  ambient::set_window_size_class(main_root, ambient::compute_size_class(main_root, width, height));
  lifecycle::warn_unsupported_phases();
  with_tree([&](tree::NodeOps& t) {
    t.add_handler(main_root, std::make_shared<RootWindowHandler>(main_root));
  });
  after_backend_call();

  // Everything the root view builds belongs to one child of the root scope.
  const orv_reactive::Scope owner = orv_reactive::with_scope(
      orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
  windows::register_main_window(main_root, owner);
  orv_reactive::with_scope(owner, [&] { build_root(main_root); });

  // The first layout is done outright; the hook added next covers later turns, and only when
  // something is dirty.
  tree_layout_now();
  orv_reactive::Runtime::current().add_turn_end_hook([] { tree_layout_if_dirty(); });
  install_shell_services();

  if (std::optional<std::string> url = orv::env_text("ORV_OPEN_URL")) urls::post_open_url(*url);
  post_main(urls::drain_open_urls);
  // From now on a link a second instance stores is routed here.
  orv_process::pending_deep_link_install_hook(urls::deep_link_hook);
  lifecycle_event(1);
  // Posted rather than called, so routing runs from the loop and not inside the window's set-up.
  post_main(launch_routing);
  if (std::optional<std::string> commands = orv::env_text("ORV_AUTODRIVE")) {
    // The runner is looked up when the delay ends, so one set in the meantime is used.
    app_post_delayed(kAutodriveDelayMs, [commands = std::move(*commands)] {
      if (const auto& run = start_services().run_autodrive) run(commands);
    });
  }
}

}  // namespace orv_core::shell
