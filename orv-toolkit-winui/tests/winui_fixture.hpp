#pragma once
// A FakeShim and an event sink that records what reaches it, for the
// backend's callback and start-up tests.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/tree/native_event.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/native_trees.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui::testing {

// Puts the thread's palette back as it was when the test's scope ends.
struct KeepThemePalette {
  orv_spec::ThemePalette before = orv_spec::theme_palette();
  ~KeepThemePalette() { orv_spec::set_theme_palette(before); }
};

// A light application with a window of the dark theme of its own, which
// every element shows in; the palette and the windows as they were after.
class DarkWindowInALightApplication {
 public:
  explicit DarkWindowInALightApplication(orv::testing::FakeShim& shim) {
    orv_spec::set_theme_palette(orv_spec::light_palette());
    winui_state().themed_windows.borrow_mut()->insert(&window_);
    shim.answer("orv_xaml_element_window", 1);
  }
  ~DarkWindowInALightApplication() { winui_state().themed_windows.borrow_mut()->clear(); }
  DarkWindowInALightApplication(const DarkWindowInALightApplication&) = delete;
  DarkWindowInALightApplication& operator=(const DarkWindowInALightApplication&) = delete;

 private:
  KeepThemePalette keep_;
  int window_ = 0;
};

struct Delivered {
  std::uint64_t context;
  orv_core::tree::NativeEvent event;
};

// The names of the thread's element registries and tables that still hold
// something; empty once every element has been forgotten.
inline std::vector<std::string> filled_registries() {
  WinuiState& s = winui_state();
  std::vector<std::string> filled;
  const auto note = [&](const char* name, bool empty) {
    if (!empty) filled.emplace_back(name);
  };
  note("label_nodes", s.label_nodes.borrow()->empty());
  note("fit_texts", s.fit_texts.borrow()->empty());
  note("selectable_texts", s.selectable_texts.borrow()->empty());
  note("label_alignment", s.label_alignment.borrow()->empty());
  note("run_labels", s.run_labels.borrow()->empty());
  note("theme_appliers", s.theme_appliers.borrow()->empty());
  note("container_styles", s.container_styles.borrow()->empty());
  note("marked_drag_regions", s.marked_drag_regions.borrow()->empty());
  note("field_nodes", s.field_nodes.borrow()->empty());
  note("field_enabling", s.field_enabling.borrow()->empty());
  note("pending_field_texts", s.pending_field_texts.borrow()->empty());
  note("navlist_counts", s.navlist_counts.borrow()->empty());
  note("nav_hosts", s.nav_hosts.borrow()->empty());
  note("nav_pages", s.nav_pages.borrow()->empty());
  note("nav_nodes", s.nav_nodes.borrow()->empty());
  note("pending_nav", !s.pending_nav.borrow()->has_value());
  note("nav_placeholders", s.nav_placeholders.borrow()->empty());
  note("hosted_pages", s.hosted_pages.borrow()->empty());
  note("scroll_contents", s.scroll_contents.borrow()->empty());
  note("native_children", s.native_children.borrow()->empty());
  note("native_parents", s.native_parents.borrow()->empty());
  note("gesture_kinds", s.gesture_kinds.borrow()->empty());
  note("canvases", s.canvases.borrow()->empty());
  note("inspectors", s.inspectors.borrow()->empty());
  note("inspector_slots", s.inspector_slots.borrow()->empty());
  note("inspector_children", s.inspector_children.borrow()->empty());
  note("inspector_attached", s.inspector_attached.borrow()->empty());
  note("covers", s.covers.borrow()->empty());
  note("cover_nodes", s.cover_nodes.borrow()->empty());
  note("half_covers", s.half_covers.borrow()->empty());
  note("drag_sources", drag_sources().size() == 0);
  note("drop_targets", drop_targets().size() == 0);
  note("text_area_metrics", text_area_metrics().size() == 0);
  note("native_lists", native_lists().borrow()->empty());
  note("native_trees", native_trees().borrow()->empty());
  return filled;
}

// Follows the shim's calls for a long random run, a step at a time: each
// step's new calls are read once and the log is cleared, so the run costs
// no more per step as it grows. It keeps what the model tests compare with
// (each element's last visibility, each window's last menu) and finds the
// calls that name a handle already released and the second release of one.
class ShimWatch {
 public:
  explicit ShimWatch(orv::testing::FakeShim& shim) : shim_(shim) {}

  // Reads the calls made since the last catch-up.
  void catch_up() {
    const std::vector<orv::testing::FakeCall> calls = shim_.calls();
    const std::vector<std::string> lines = shim_.log();
    shim_.clear_log();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const orv::testing::FakeCall& call = calls[i];
      for (const orv::testing::FakeArg& arg : call.args)
        if (const auto* p = std::get_if<orv::testing::Pointer>(&arg); p != nullptr && released_.contains(p->address))
          misuses_.push_back(lines[i]);
      const void* first = call.args.empty() ? nullptr
                          : std::holds_alternative<orv::testing::Pointer>(call.args[0])
                              ? std::get<orv::testing::Pointer>(call.args[0]).address
                              : nullptr;
      if (call.entry == "orv_xaml_destroy_element" || call.entry == "orv_xaml_window_destroy") {
        if (first != nullptr) released_.insert(first);
      } else if (call.entry == "orv_xaml_set_visible") {
        visible_[first] = call.integer(1) != 0;
      } else if (call.entry == "orv_xaml_window_set_menu" || call.entry == "orv_xaml_set_app_menu") {
        menus_[first] = call.text(1).value_or("");
      }
      if (on_call) on_call(call);
    }
  }

  bool released(const void* handle) const { return released_.contains(handle); }
  // Whether the element was last made visible; nullopt when never told.
  std::optional<bool> visible(const void* element) const {
    const auto it = visible_.find(element);
    if (it == visible_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> menu(const void* window) const {
    const auto it = menus_.find(window);
    if (it == menus_.end()) return std::nullopt;
    return it->second;
  }
  // The calls that reached a released handle, releases included.
  const std::vector<std::string>& misuses() const { return misuses_; }

  // Sees every call as it is read, for what a test follows itself.
  std::function<void(const orv::testing::FakeCall&)> on_call;

 private:
  orv::testing::FakeShim& shim_;
  std::set<const void*> released_;
  std::map<const void*, bool> visible_;
  std::map<const void*, std::string> menus_;
  std::vector<std::string> misuses_;
};

// Backend calls as the tree makes them, for the model tests: an event that
// reaches the application during one is handled once the outermost call
// returns, in the order it came, so a handler never runs inside the backend;
// one outside any call is handled at once.
class TreeCalls {
 public:
  using Handler = std::function<void(ContextWord, std::uint8_t)>;
  explicit TreeCalls(Handler handle) : handle_(std::move(handle)) {}

  template <class F>
  void operator()(F f) {
    ++depth_;
    f();
    if (--depth_ > 0) return;
    while (!queued_.empty()) {
      const auto [context, event_kind] = queued_.front();
      queued_.erase(queued_.begin());
      handle_(context, event_kind);
    }
  }

  void deliver(ContextWord context, std::uint8_t event_kind) {
    if (depth_ > 0) {
      queued_.emplace_back(context, event_kind);
    } else {
      handle_(context, event_kind);
    }
  }

 private:
  Handler handle_;
  int depth_ = 0;  // calls under way
  std::vector<std::pair<ContextWord, std::uint8_t>> queued_;
};

class WinuiFixture {
 public:
  WinuiFixture() {
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) {
      delivered.push_back({context, std::move(event)});
    });
  }
  // Work the backend posted and the test did not run is run here, so every
  // posted closure is freed the way the shim's loop would free it.
  ~WinuiFixture() {
    shim.run_posted();
    set_event_sink(std::nullopt);
  }
  WinuiFixture(const WinuiFixture&) = delete;
  WinuiFixture& operator=(const WinuiFixture&) = delete;

  template <class T>
  const T& payload(std::size_t i) const {
    const T* value = delivered.at(i).event.payload_as<T>();
    if (value == nullptr) throw std::logic_error("payload of another type");
    return *value;
  }

  orv::testing::FakeShim shim;
  std::vector<Delivered> delivered;
};

}  // namespace orv_toolkit_winui::testing
