#pragma once
// The message of the fault a call stops with, or "no fault".

#include <functional>
#include <string>

#include "orv/base/panic.hpp"

namespace orv_core::testing {

inline std::string fault_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const orv::Panic& panic) {
    return panic.what();
  }
  return "no fault";
}

}  // namespace orv_core::testing
