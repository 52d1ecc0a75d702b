#pragma once
// The records behind the opaque handles of the C interface.

#include <cstdint>
#include <memory>

#include "orv/ui/element.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"

// An element handle: a counted reference to the element and the
// explicit-name mark. Every constructor and root accessor makes a new one;
// only orv_xaml_destroy_element frees it.
struct ElementHandle {
  orv_ui::Ref<orv_ui::Element> element;
  std::uintptr_t explicit_name = 0;
};

// The main window. Like every window record it begins with the native
// window, so entries taking either record read that first word.
struct OrvHostWindow {
  orv_ui::Window* window = nullptr;  // null once the main window is destroyed
  std::unique_ptr<orv_ui::Window> owned;
  orv_ui::Ref<orv_ui::Element> root_canvas;
  double client_offset[2] = {0, 0};  // of the client area in the last snapshot
  orv_ui::Ref<orv_ui::Element> content_canvas;  // where the element tree attaches
  orv_ui::Ref<orv_ui::Element> focus_sink;      // takes focus when it leaves everything else
};

struct OrvWindow2 {
  orv_ui::Window* window = nullptr;
  std::unique_ptr<orv_ui::Window> owned;
  orv_ui::Ref<orv_ui::Element> root_canvas;
  orv_ui::Ref<orv_ui::Element> core_root;  // the content the backend fills
  std::uint64_t id = 0;
};

namespace orv_toolkit_xaml_sys::shim {

inline ElementHandle* new_handle(orv_ui::Ref<orv_ui::Element> element) {
  return element ? new ElementHandle{std::move(element), 0} : nullptr;
}

inline orv_ui::Element* element_of(ElementHandle* handle) {
  return handle ? handle->element.get() : nullptr;
}

// The element behind `handle` when it is of `kind`: entries given a handle
// of another kind leave it alone.
inline orv_ui::Element* element_of_kind(ElementHandle* handle, orv_ui::Kind kind) {
  orv_ui::Element* e = element_of(handle);
  return e && e->kind() == kind ? e : nullptr;
}

// The native window of a window record of either kind.
inline orv_ui::Window* native_window(void* record) {
  return record ? *static_cast<orv_ui::Window**>(record) : nullptr;
}

}  // namespace orv_toolkit_xaml_sys::shim
