#pragma once
// A native event as node handlers receive it: its kind (the event tag) and
// its payload record, read by type. The shell's own payload records are in
// orv/core/shell/event_payloads.hpp.

#include <cstdint>

#include "orv/core/tree/any_value.hpp"

namespace orv_core::tree {

struct NativeEvent {
  std::uint8_t kind = 0;
  AnyValue payload;

  template <class T>
  const T* payload_as() const {
    return payload.get_if<T>();
  }
};

}  // namespace orv_core::tree
