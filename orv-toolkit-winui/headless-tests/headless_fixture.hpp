#pragma once
// A fresh real shim on the headless driver for each test, with the fonts of
// the repository, and a backend whose main window it opened.

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui::headless {

namespace shim = orv_toolkit_xaml_sys::shim::testing;

// The shim starts afresh on the headless driver with the repository's fonts.
inline void fresh_shim() {
  setenv("ORV_DISPLAY_DRIVER", "headless", 1);
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  unsetenv("ORV_THEME");
  shim::reset();
}

// Runs the work the backend posted, so its closures are freed, then closes
// the shim.
inline void close_shim() {
  shim::loop().advance(std::chrono::milliseconds(0));
  shim::reset();
}

struct Delivered {
  std::uint64_t context;
  orv_core::tree::NativeEvent event;
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_shim();
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) {
      delivered.push_back({context, std::move(event)});
    });
    backend.main_window = orv_xaml_window_new("Orv Travel", 640, 480, 0, 0, nullptr);
    ASSERT_NE(backend.main_window, nullptr);
  }
  void TearDown() override {
    set_event_sink(std::nullopt);
    close_shim();
  }

  orv_ui::Window& window() { return *shim::window_of(backend.main_window); }
  // Runs the posted work, brings the window's layout up to date, then runs
  // what that posted.
  void settle() {
    shim::loop().advance(std::chrono::milliseconds(0));
    window().update_layout();
    shim::loop().advance(std::chrono::milliseconds(0));
  }

  template <class T>
  const T* payload(std::size_t i) const {
    return i < delivered.size() ? delivered[i].event.payload_as<T>() : nullptr;
  }

  WinuiBackend backend{{}};
  std::vector<Delivered> delivered;
};

}  // namespace orv_toolkit_winui::headless
