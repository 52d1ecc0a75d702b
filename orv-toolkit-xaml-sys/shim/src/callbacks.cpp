/*
 * Keeps one static Callbacks record, handed out by mutable reference; resetting nulls every slot.
 */
#include "callbacks.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {
Callbacks slots;
}  // namespace

Callbacks& callbacks() { return slots; }
void reset_callbacks() { slots = {}; }

}  // namespace orv_toolkit_xaml_sys::shim
