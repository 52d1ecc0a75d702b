#pragma once
// Drag sources and drop targets. The backend decides: it is asked for the
// payload when a drag starts, whether a drag over a point is welcome, and
// what to do with dropped bytes; it is told when a drag leaves. Drops
// arrive from this process's own drags and from other programs (files and
// text dropped on the window).

#include <cstdint>
#include <memory>

#include "orv/ui/drag_drop.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_transfer {

// One element's transfer state. Handlers hold it too, so one that fires
// after the element was destroyed still finds it, not alive.
struct State {
  ElementHandle* element = nullptr;
  bool alive = true;
  OrvXamlDragPayloadCallback payload = nullptr;
  OrvXamlDragReleaseCallback release = nullptr;
  OrvXamlDropAcceptCallback accept = nullptr;
  OrvXamlDropBytesCallback bytes = nullptr;
  OrvXamlElementCallback leave = nullptr;
  bool source_wired = false;
  bool target_wired = false;
};

}  // namespace orv_transfer

namespace orv_toolkit_xaml_sys::shim {

void drag_source(ElementHandle* element, OrvXamlDragPayloadCallback payload, OrvXamlDragReleaseCallback release);
void drop_target(ElementHandle* element, OrvXamlDropAcceptCallback accept, OrvXamlDropBytesCallback bytes,
                 OrvXamlElementCallback leave);

// Drags from other programs reaching the window: files, text and named
// formats in `data`, at a window point. Over asks the target under the
// point; drop delivers to it only when it accepts.
enum class OutsideDrag { over, leave, drop };
void outside_drag(orv_ui::Window& window, OutsideDrag phase, orv_ui::Point point, const orv_ui::DataPackage* data);
// The payload of an outside drop: the in-app format when it holds more
// than its magic, else files (at most 32), text and named formats.
orv_ui::Bytes read_outside_data(const orv_ui::DataPackage& data);
std::string outside_type_list(const orv_ui::DataPackage& data);

// Test support: forgets the outside drag and the current drag identifier.
void reset_transfer();

}  // namespace orv_toolkit_xaml_sys::shim
