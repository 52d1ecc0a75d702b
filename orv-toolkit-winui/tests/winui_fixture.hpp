#pragma once
// A FakeShim and an event sink that records what reaches it, for the
// backend's callback and start-up tests.

#include <cstdint>
#include <vector>

#include "orv/core/tree/native_event.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"

namespace orv_toolkit_winui::testing {

struct Delivered {
  std::uint64_t context;
  orv_core::tree::NativeEvent event;
};

class WinuiFixture {
 public:
  WinuiFixture() {
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) {
      delivered.push_back({context, std::move(event)});
    });
  }
  ~WinuiFixture() { set_event_sink(std::nullopt); }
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
