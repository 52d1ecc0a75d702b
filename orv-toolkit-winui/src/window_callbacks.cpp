/*
 * Receives the native shim's C callbacks and turns them into tree events, settings refreshes and
 * layout work, each body running inside ffi_guard. Most callbacks emit one event at once: to the
 * node whose context word the shim hands back, to a node looked up in the maps of winui_state(),
 * or to kNoNode for the main window and the app as a whole. Work that must not run inside a tree
 * operation is put off through post_call or run_or_defer. Borrows of the shared maps end before an
 * event goes out, since a handler may need the same maps.
 */
#include "orv/toolkit_winui/window_callbacks.hpp"

#include <string>
#include <vector>

#include "orv/base/log.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/documents/opened_files.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/toolbar/toolbar_item.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/spec/presentation_text.hpp"
#include "orv/toolkit_winui/collections.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/label_text.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

#include "log_target.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::NodeId;
using orv_core::tree::SizeReport;

// Kept in the thread state and reached only through set_main_window and main_window. The pointer
// is not owned: nothing here frees it, and it is null until a window is set.
struct HostWindows {
  OrvHostWindow* main = nullptr;
};

// Indexed by the window state code, so the order matters. on_window_state brings the code into 0
// to 3 before it indexes; a fifth name would need that bound raised too.
constexpr std::string_view kStateNames[] = {"Normal", "Minimized", "Maximized", "Fullscreen"};

SizeReport size_of(std::int32_t width, std::int32_t height) {
  return SizeReport{static_cast<double>(width), static_cast<double>(height)};
}

// Goes from context word to element to host through two maps, and yields nothing if either lacks
// the entry. The host is returned by value, so callers can emit events from it while handlers
// change the maps.
std::optional<NavHost> nav_host_of(ContextWord context) {
  WinuiState& state = winui_state();
  Element element = nullptr;
  {
    const auto nodes = state.nav_nodes.borrow("navigation nodes already borrowed");
    const auto it = nodes->find(context);
    if (it == nodes->end()) return std::nullopt;
    element = it->second;
  }
  const auto hosts = state.nav_hosts.borrow("navigation hosts already borrowed");
  const auto it = hosts->find(element);
  if (it == hosts->end()) return std::nullopt;
  return it->second;
}

// Lays out the nodes whose controls finished loading, once for the batch.
void flush_measure_pending() {
  std::set<std::uint64_t> pending;
  // Emptying the shared set before the layout lets a control that loads during it find the set
  // empty and post another flush. The borrow lasts for this statement only, so on_control_loaded
  // can take its own meanwhile.
  std::swap(pending, *winui_state().measure_pending.borrow_mut("measure set already borrowed"));
  const bool laid_out = orv_core::shell::try_with_tree([&](orv_core::tree::NodeOps& tree) {
    for (std::uint64_t word : pending) {
      const NodeId node = NodeId::from_word(word);
      // A node may have left the tree between its control's loading and this later turn, so its
      // word is checked first.
      if (tree.contains(node)) tree.invalidate_layout(node);
    }
    // One pass after all the marks: three loaded controls cost three invalidations but a single
    // layout.
    tree.layout_if_dirty();
  });
  if (laid_out) {
    orv_core::shell::after_backend_call();
  } else {
    orv_core::shell::run_deferred_calls();
  }
}

}  // namespace

void set_main_window(OrvHostWindow* window) { thread_state<HostWindows>().main = window; }
OrvHostWindow* main_window() { return thread_state<HostWindows>().main; }

// The request number goes back unchanged, which ties the answer to the dialog that asked. Kind 1
// with value 2 is passed on as kind 1, index 2; kind 1 with value -1 becomes kind 0, index 0.
extern "C" void on_present_result(std::uint64_t request, std::int32_t kind_code, std::int32_t value,
                                  const char* text) {
  orv_process::ffi_guard([&] {
    // A negative index names no button: the dialog was dismissed, never
    // answered with its first (perhaps destructive) button.
    constexpr std::uint32_t kDismissedKind = 0;
    const std::uint32_t answer_kind =
        kind_code == 1 && value < 0 ? kDismissedKind : static_cast<std::uint32_t>(kind_code);
    // A negative value cast straight to size_t would become a huge index, whatever the kind.
    const std::size_t index = value < 0 ? 0 : static_cast<std::size_t>(value);
    orv_core::present::PresentResponse result{
        request, orv_spec::decode_dialog_answer(answer_kind, index, from_shim_text(text))};
    emit_native_event(kNoNode, native_event(kind::present_response, std::move(result)));
  });
}

// The new size is stored before the event goes out, so a handler that reads it finds the current
// one. Covers are laid out last, from the content size asked of the window and not from the
// arguments.
extern "C" void on_main_resized(std::int32_t width, std::int32_t height) {
  orv_process::ffi_guard([&] {
    *winui_state().content_size.borrow_mut("content size already borrowed") = {width, height};
    emit_native_event(kNoNode, native_event(kind::window_resized, size_of(width, height)));
    const auto [content_width, content_height] = window_content_size(main_window());
    layout_covers(content_width, content_height);
  });
}

// The same event as on_window2_close sends; only the target, kNoNode here, tells the two apart.
extern "C" void on_quit_request() {
  orv_process::ffi_guard([] { emit_native_event(kNoNode, native_event(kind::close_requested)); });
}

extern "C" void on_window2_resized(std::uint64_t window, std::int32_t width, std::int32_t height) {
  orv_process::ffi_guard([&] {
    emit_native_event(window, native_event(kind::window_resized, size_of(width, height)));
  });
}

extern "C" void on_window2_close(std::uint64_t window) {
  orv_process::ffi_guard([&] { emit_native_event(window, native_event(kind::close_requested)); });
}

extern "C" void on_window2_active(std::uint64_t window, std::int32_t active) {
  orv_process::ffi_guard([&] {
    emit_native_event(window, native_event(kind::window_activated, std::uint8_t{active != 0}));
  });
}

// The inset takes one of three ways: straight to the named window, to the main window on a later
// turn, or into a pending value while no tree is installed.
extern "C" void on_title_bar_inset(std::uint64_t window, double inset) {
  orv_process::ffi_guard([&] {
    ORV_LOG(orv::log::debug, kLogTarget, "xaml: overlay title bar inset {}", inset);
    const orv_core::ambient::SafeAreaInsets insets{inset, 0, 0, 0};
    if (window != kNoNode) {
      orv_core::ambient::set_window_safe_area(NodeId::from_word(window), insets);
    } else if (orv_core::shell::tree_installed()) {
      // The shim reports this while the backend may be inside a tree
      // operation (window creation, layout): apply it on a later turn.
      post_call([insets] { orv_core::ambient::set_main_safe_area(insets); });
    } else {
      orv_core::ambient::set_pending_safe_area(insets);
    }
  });
}

extern "C" void on_window_state(std::uint64_t window, std::int32_t state) {
  orv_process::ffi_guard([&] {
    const auto value = static_cast<std::uint32_t>(state);
    // The unsigned cast lets one comparison catch both ends: -1 wraps to 4294967295, fails the
    // test and counts as 0, "Normal", as does 4.
    const std::uint8_t known = value < 4 ? static_cast<std::uint8_t>(value) : 0;
    ORV_LOG(orv::log::debug, kLogTarget, "xaml: window state now {}", kStateNames[known]);
    emit_native_event(window, native_event(kind::window_state_changed, known));
  });
}

extern "C" void on_lifecycle(std::int32_t code) {
  orv_process::ffi_guard([&] {
    // Filtering comes before the narrowing cast, so a code such as 258 is dropped and cannot turn
    // into 2. Codes other than these three are ignored.
    if (code == 2 || code == 3 || code == 7)
      emit_native_event(kNoNode, native_event(kind::lifecycle, static_cast<std::uint8_t>(code)));
  });
}

extern "C" void on_menu_command(std::uint64_t command) {
  orv_process::ffi_guard([&] { emit_native_event(kNoNode, native_event(kind::menu_command, command)); });
}

// Acts directly and emits no event. With an exit flag of 1 the command is ignored; with any other
// flag it is dispatched as a menu action.
extern "C" void on_status_item(std::int32_t exit_flag, std::uint64_t command) {
  orv_process::ffi_guard([&] {
    if (exit_flag == 1) {
      orv_core::windows::quit_from_status_item();
    } else {
      orv_core::menu::dispatch_menu_action(command);
    }
  });
}

// The kind code decides which argument counts: value for 0 and 2, text for the rest. Code 1 and
// unknown codes are taken as a text change. The item travels in the payload because the event is
// addressed to no node.
extern "C" void on_toolbar_search(std::uint64_t item, std::int32_t kind_code, std::int32_t value,
                                  const char* text) {
  orv_process::ffi_guard([&] {
    namespace toolbar = orv_core::toolbar;
    toolbar::ToolbarEvent event;
    switch (kind_code) {
      case 0: event = toolbar::Toggled{value != 0}; break;  // focus changed
      // A negative choice becomes 0, as the unsigned cast would otherwise make it enormous.
      case 2: event = toolbar::Selected{static_cast<std::uint64_t>(value < 0 ? 0 : value)}; break;
      case 3: event = toolbar::Submitted{from_shim_text(text)}; break;
      default: event = toolbar::TextChanged{from_shim_text(text)}; break;
    }
    emit_native_event(kNoNode, native_event(kind::toolbar_event,
                                            toolbar::ToolbarEventPayload{item, std::move(event)}));
  });
}

extern "C" void on_forwarded_args(const char* bytes, std::int32_t length) {
  orv_process::ffi_guard([&] {
    // Must precede the cast of the length below, where a negative number would become a huge size.
    if (bytes == nullptr || length < 1) return;
    std::vector<std::string> arguments =
        split_nul_list(std::string_view(bytes, static_cast<std::size_t>(length)));
    // The posted call owns its strings, so it does not depend on the shim's buffer once this
    // callback has returned.
    post_call([arguments = std::move(arguments)] {
      orv_core::documents::handle_forwarded_args(arguments, orv_core::windows::raise_front_window);
    });
  });
}

extern "C" void on_pointer_mode(std::int32_t mode) {
  orv_process::ffi_guard([&] {
    // Touch and pen keep their kinds; unknown modes are a mouse.
    const std::uint8_t known = mode == 0 ? 0 : mode == 2 ? 2 : 1;
    emit_native_event(kNoNode, native_event(kind::pointer_kind_changed, known));
  });
}

// The shim may hear of a change of the system's settings while it waits
// inside a tree call (a window opening pumps the other windows' messages);
// reading them through the tree then would find it borrowed and lose the
// change, so the call waits for that one to end.
extern "C" void on_appearance_changed() {
  orv_process::ffi_guard([] {
    orv_core::shell::run_or_defer([] {
      // Refreshed first, so that the theme is not reapplied while the settings still hold the old
      // appearance.
      orv_core::settings::refresh_appearance();
      winui_reapply_theme();
    });
  });
}

extern "C" void on_reduce_motion_setting() {
  orv_process::ffi_guard([] { orv_core::shell::run_or_defer(orv_core::settings::refresh_reduce_motion); });
}

extern "C" void on_text_scale_setting() {
  orv_process::ffi_guard([] {
    orv_core::shell::run_or_defer([] {
      orv_core::settings::notify_text_scale_changed();
      // A label whose frame kept its width is not placed again: its
      // shortened text is fitted again here.
      refit_all_label_texts();
    });
  });
}

extern "C" void on_nav_selected(std::uint64_t context, std::int32_t index) {
  orv_process::ffi_guard([&] {
    const std::optional<NavHost> host = nav_host_of(context);
    if (!host) return;
    // Noted before the menu node is checked, so the choice is recorded even when there is no node
    // to tell.
    note_nav_menu_choice(host->element, index);
    if (host->menu_node == 0) return;
    emit_native_event(host->menu_node, native_event(kind::selected, std::int64_t{index}));
  });
}

// A value of 1 for which means the content page, if there is one; any other means every page of
// the host. With page nodes 7, 0 and 9, the size goes to 7 and 9.
extern "C" void on_nav_content_resized(std::uint64_t context, std::int32_t which,
                                       std::int32_t width, std::int32_t height) {
  orv_process::ffi_guard([&] {
    if (width < 1 || height < 1) return;
    const std::optional<NavHost> host = nav_host_of(context);
    if (!host) return;
    std::vector<ContextWord> targets;
    if (which == 1) {
      if (host->has_content) targets.push_back(host->content_page_node);
    } else {
      for (const NavPage& page : host->pages) targets.push_back(page.page_node);
    }
    // 0 stands for a page that is no page node (or a content page that
    // left); as a context word it would name the tree's first node.
    for (ContextWord target : targets)
      if (target != 0) emit_native_event(target, native_event(kind::resized, size_of(width, height)));
  });
}

extern "C" void on_nav_back(std::uint64_t context) {
  orv_process::ffi_guard([&] {
    emit_native_event(context, native_event(kind::back_requested, std::uint8_t{0}));
  });
}

extern "C" void on_tab_event(std::uint64_t context, std::int32_t action, std::int32_t index,
                             const char* text) {
  orv_process::ffi_guard([&] {
    // Any action other than 0 and 1 is reported as a move. The index travels as a double, which
    // holds every 32-bit integer exactly.
    const char* name = action == 0 ? "orv:tab-new" : action == 1 ? "orv:tab-close" : "orv:tab-move";
    emit_native_event(context, native_event(kind::custom, orv_core::tree::CustomEvent{
                                                              from_shim_text(text), name,
                                                              static_cast<double>(index)}));
  });
}

extern "C" void on_inspector_resized(std::uint64_t context, std::int32_t side, std::int32_t width,
                                     std::int32_t height) {
  orv_process::ffi_guard([&] {
    if (width < 1 || height < 1) return;
    // Copied out of the map so that the borrow ends before the event is emitted. It stays empty
    // when the context has no entry.
    std::optional<ContextWord> target;
    {
      const auto children = winui_state().inspector_children.borrow("inspector children already borrowed");
      if (const auto it = children->find(context); it != children->end())
        target = side == 1 ? it->second.pane_side : it->second.content_side;
    }
    // A side whose child is no pane node records 0: nobody to tell.
    if (target && *target != 0)
      emit_native_event(*target, native_event(kind::resized, size_of(width, height)));
  });
}

// Gathers loaded controls into one flush. Contexts 5, 8 and 5 arriving before it runs post a
// single call, which finds 5 and 8 in the set.
extern "C" void on_control_loaded(std::uint64_t context) {
  orv_process::ffi_guard([&] {
    bool first;
    {
      auto pending = winui_state().measure_pending.borrow_mut("measure set already borrowed");
      // Read before the insert, after which the set is never empty and no flush would be posted.
      first = pending->empty();
      pending->insert(context);
    }
    if (first) post_call(flush_measure_pending);
  });
}

}  // namespace orv_toolkit_winui
