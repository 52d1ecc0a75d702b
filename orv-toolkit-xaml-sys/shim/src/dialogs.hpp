#pragma once
// Dialogs, prompts and the file and folder pickers. Each request carries
// the caller's context word and is answered at most once, later, through
// the present handler: kind 0 no answer, 1 a button index, 2 a prompt's
// text, 3 picked paths joined by U+001F. A second request with the word of
// a pending one ends the first without an answer; every completion carries
// its request's serial, so a late answer of an ended request is dropped.
// A dialog or prompt with no window to show in is answered at once and is
// never pending, so it leaves a request pending on its word as it was.
// UI thread only.

#include <cstdint>

#include "orv/ui/content_dialog.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

void present_dialog(uint64_t ctx, const char* title, const char* message, const char* buttons, const char* roles,
                    OrvHostWindow* window);
void present_prompt(uint64_t ctx, const char* title, const char* message, const char* placeholder, const char* text,
                    const char* ok_label, const char* cancel_label, OrvHostWindow* window);
void present_file_open(uint64_t ctx, const char* title, const char* filters, int32_t multiple, OrvHostWindow* window);
void present_file_save(uint64_t ctx, const char* title, const char* suggested_name, const char* filters,
                       OrvHostWindow* window);
void present_folder_open(uint64_t ctx, const char* title, OrvHostWindow* window);
void dismiss_dialog(uint64_t ctx);
// Closes the dialogs `window` shows, as a dismiss does, before it goes.
void end_dialogs_in(const orv_ui::Window& window);

// Test support: the dialog shown for a pending request, or null.
orv_ui::ContentDialog* pending_dialog(uint64_t ctx);
void clear_presents();

}  // namespace orv_toolkit_xaml_sys::shim
