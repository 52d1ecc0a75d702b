#pragma once
// The process-wide callback slots the backend fills once at start-up. A
// setter stores its argument (null clears the slot); a null slot means the
// event is not reported. UI thread only.

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

struct Callbacks {
  OrvXamlNotifyCallback appearance = nullptr;
  OrvXamlInsetCallback chrome_inset = nullptr;
  OrvXamlFieldKeyCallback field_key = nullptr;
  OrvXamlForwardCallback forward = nullptr;
  OrvXamlStateCallback lifecycle = nullptr;       // main window: 2 activated, 3 deactivated
  OrvXamlMenuCallback menu = nullptr;
  OrvXamlStateCallback pointer_mode = nullptr;
  OrvXamlPresentCallback present = nullptr;
  OrvXamlNotifyCallback quit = nullptr;           // the main window was asked to close
  OrvXamlStatusItemCallback status_item = nullptr;
  OrvXamlToolbarCallback toolbar_search = nullptr;
  OrvXamlWindowResizeCallback window2_resize = nullptr;
  OrvXamlCallback window2_close = nullptr;
  OrvXamlIntCallback window2_activate = nullptr;
  OrvXamlWindowStateCallback window_state = nullptr;
  OrvXamlContentSizeCallback main_content_size = nullptr;
  OrvXamlTextCallback label_link = nullptr;
  OrvXamlTextCallback trace = nullptr;
};

Callbacks& callbacks();
void reset_callbacks();

}  // namespace orv_toolkit_xaml_sys::shim
