/*
 * Supplies empty inline functions that a test can pass where a control takes a callback, so that
 * its reports are dropped. None of them reads, keeps or frees a pointer it is given.
 */
#pragma once
// Callbacks for controls whose reports a test does not read.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim::testing {

inline void ignore_text(uint64_t, const char*) {}
inline void ignore_int(uint64_t, int32_t) {}
inline void ignore_slide(uint64_t, double, int32_t) {}
inline void ignore_date(uint64_t, int32_t, int32_t, int32_t) {}
inline void ignore_size(uint64_t, int32_t, int32_t, int32_t) {}
inline void ignore(uint64_t) {}
inline void ignore_tab(uint64_t, int32_t, int32_t, const char*) {}
inline void ignore_expansion(uint64_t, uint64_t, int32_t) {}
inline void ignore_selection(uint64_t, const uint64_t*, int32_t) {}
inline void ignore_relayout(ElementHandle*) {}

}  // namespace orv_toolkit_xaml_sys::shim::testing
