#include "orv/core/layout/layout_hooks.hpp"

namespace orv_core::layout {
namespace {
LayoutHooks& hooks() {
  thread_local LayoutHooks current;
  return current;
}
}  // namespace

void set_layout_hooks(LayoutHooks next) { hooks() = std::move(next); }
const LayoutHooks& layout_hooks() { return hooks(); }
bool application_rtl() {
  const LayoutHooks& h = hooks();
  return h.application_rtl && h.application_rtl();
}

}  // namespace orv_core::layout
