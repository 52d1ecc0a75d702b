#pragma once
// The element model's names the shim's files build elements and answer
// their events with, unqualified.

#include "orv/ui/element.hpp"
#include "orv/ui/event.hpp"
#include "orv/ui/kind.hpp"
#include "orv/ui/property.hpp"
#include "orv/ui/ref.hpp"

namespace orv_toolkit_xaml_sys::shim {

using orv_ui::Element;
using orv_ui::Event;
using orv_ui::EventArgs;
using orv_ui::Kind;
using orv_ui::Prop;
using orv_ui::Ref;

}  // namespace orv_toolkit_xaml_sys::shim
