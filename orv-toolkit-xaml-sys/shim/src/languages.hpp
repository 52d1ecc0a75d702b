#pragma once
// The application's language for the native controls: every window's root
// carries it and the elements below inherit it, so a calendar writes its
// dates, month titles and day numbers as that language does. One language
// for the process, as the platform's own primary-language override is.

#include "orv/ui/element.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Stores the BCP 47 tag (null or "": the platform's own language) and gives
// it to the root of every open window, so shown controls follow at once.
void set_language(const char* language);
// Gives the stored language to a new window's root.
void apply_application_language(orv_ui::Element& root);

}  // namespace orv_toolkit_xaml_sys::shim
