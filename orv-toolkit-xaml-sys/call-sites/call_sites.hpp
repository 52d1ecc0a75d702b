#pragma once
// Calls of every shim entry as the backend makes them. The handles passed in
// may be null (the stub creates none); every other handle is taken from the
// constructors called here.

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::call_sites {

// Calls every entry of the interface once (constructors first, so later calls
// get their handles), with the backend's own argument types.
void call_every_entry(OrvHostWindow* main_window, OrvWindow2* second_window);

}  // namespace orv_toolkit_xaml_sys::call_sites

extern "C" {
// The same interface from C: a label built, measured and styled.
double orv_call_sites_from_c(void);
}
