#pragma once
// Keyboard accelerators of the main window's menu that XAML cannot carry
// (punctuation keys with modifiers): checked by the loop before any element
// sees the key. UI thread only.

#include <cstdint>
#include <functional>

namespace orv_toolkit_xaml_sys::shim {

// Modifier masks of an accelerator; they compare exactly.
enum AcceleratorMask : int32_t { kAccelControl = 1, kAccelShift = 2, kAccelAlt = 4 };

void add_accelerator(int32_t key, int32_t mask, std::function<void()> command);
void clear_accelerators();
std::size_t accelerator_count();
// Runs the first accelerator for the key and exactly these modifiers;
// answers whether one ran.
bool run_accelerator(int32_t key, int32_t mask);
// The mask of the modifiers held now.
int32_t held_accelerator_mask();

}  // namespace orv_toolkit_xaml_sys::shim
