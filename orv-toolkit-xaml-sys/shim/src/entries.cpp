// The entries of the C interface, each bound to its body here. An entry
// listed in the interface without a binding fails as the stub's do, with
// the same values and report lines.

#include <cstdlib>

#include "animations.hpp"
#include "buttons.hpp"
#include "callbacks.hpp"
#include "canvas.hpp"
#include "containers.hpp"
#include "dialogs.hpp"
#include "disclosures.hpp"
#include "dividers.hpp"
#include "drag_drop.hpp"
#include "element_geometry.hpp"
#include "element_size.hpp"
#include "elements.hpp"
#include "font_families.hpp"
#include "gestures.hpp"
#include "host.hpp"
#include "image_registry.hpp"
#include "image_views.hpp"
#include "keys.hpp"
#include "labels.hpp"
#include "languages.hpp"
#include "layout_reports.hpp"
#include "list_actions.hpp"
#include "list_pinned_header.hpp"
#include "list_scrolling.hpp"
#include "list_view.hpp"
#include "main_window.hpp"
#include "measurement.hpp"
#include "doc_tabs.hpp"
#include "nav_view.hpp"
#include "menus.hpp"
#include "navigation_list.hpp"
#include "pickers.hpp"
#include "orv/xaml_sys/entry_runner.hpp"
#include "pointer.hpp"
#include "posting.hpp"
#include "range_controls.hpp"
#include "records.hpp"
#include "scroll_views.hpp"
#include "semantics.hpp"
#include "single_instance.hpp"
#include "snapshots.hpp"
#include "text_fields.hpp"
#include "theme.hpp"
#include "toasts.hpp"
#include "shell_window.hpp"
#include "toolbar.hpp"
#include "tray.hpp"
#include "window_settings.hpp"
#include "value_pickers.hpp"
#include "toggles.hpp"
#include "tree_view.hpp"
#include "vector_icons.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Links each C entry to the code that runs for it, entirely at compile time.
// ORV_XAML_DEFINE_ENTRIES() reaches this struct through ORV_XAML_IMPL, and every ORV_SHIM_BODY or
// ORV_SHIM_SLOT line below specializes Body for one entry. There is no table to fill at startup
// and the bindings may stand in any order among themselves, but all of them must precede the entry
// definitions at the end.
struct Shim {
  // The key is the entry's address, so a misspelt entry name or a second binding for the same
  // entry stops the build. A forgotten binding does not: the primary template derives from Missing
  // and still compiles, so the gap shows only when the entry is called.
  template <auto Entry>
  struct Body : entry_runner::Missing {};
  // Reads the slot anew at each call instead of keeping a copy, so a handler stored later through
  // orv_xaml_set_present_handler is the one returned from then on.
  static OrvXamlPresentCallback present_handler() { return callbacks().present; }
};

// Binds an entry to the function that is its body.
template <auto Fn>
struct Calls {
  // The argument types are deduced from the caller, not from Fn, so a wrong count or an
  // inconvertible type is reported when this is instantiated, not at the binding line. Implicit
  // conversions to Fn's parameter types still apply. The return type follows Fn, so a void body
  // gives a void run.
  template <class... A>
  static auto run(A... args) { return Fn(args...); }
};

// Writes a full specialization of Body whose base is Calls for the given function. The function
// must not be overloaded, since a template argument of deduced type cannot choose among overloads.
// Where the entry's signature and the shim function's differ, a small adapter such as run_loop is
// bound instead. The semicolon is left to the line that uses the macro.
#define ORV_SHIM_BODY(entry, fn) \
  template <>                    \
  struct Shim::Body<&entry> : Calls<&fn> {}

// Binds a setter entry to the callback slot it fills.
template <auto Slot>
struct Stores {
  // Slot is a pointer to a member of Callbacks, so one template serves every field and the
  // assignment checks that the handler's type fits it. A new handler replaces the former one, and
  // null is stored like any other value. Nothing is called here.
  template <class F>
  static void run(F handler) { callbacks().*Slot = handler; }
};

// Takes the bare field name and forms the member pointer itself. It suits entries with exactly one
// argument, the handler; a setter with several handlers needs a function of its own, as
// store_window2_handlers is.
#define ORV_SHIM_SLOT(entry, slot) \
  template <>                      \
  struct Shim::Body<&entry> : Stores<&Callbacks::slot> {}

// The counterpart of text the shim allocates with malloc, such as the list font_families returns.
// Null is accepted, as std::free ignores it. Memory from new must not come through here.
void free_text(char* text) { std::free(text); }
// Fills three slots from one call, which ORV_SHIM_SLOT cannot do. All three are overwritten every
// time, so a caller that wants to change one handler must pass the other two again; a null
// argument replaces what its slot held.
void store_window2_handlers(OrvXamlWindowResizeCallback on_resize, OrvXamlCallback on_close,
                            OrvXamlIntCallback on_activate) {
  Callbacks& c = callbacks();
  c.window2_resize = on_resize;
  c.window2_close = on_close;
  c.window2_activate = on_activate;
}

// The entry passes a window but the loop's run() takes none, so the argument is dropped and its
// value, null included, has no effect.
void run_loop(OrvHostWindow*) { run(); }
// Turns the theme test into exactly 1 or 0 for the C side.
int32_t dark_mode() { return is_dark_theme() ? 1 : 0; }

// Gives a handle on content_canvas, while window_content below gives one on root_canvas, so the
// entry names do not match the field names. The result is null for a null window and for one whose
// inner window is empty, so callers must check it. No handle is kept here: each call asks
// new_handle again.
ElementHandle* window_root(OrvHostWindow* window) {
  return window && window->window ? new_handle(window->content_canvas) : nullptr;
}
// Follows the same null rule as window_root, but for root_canvas. Keep the two fields apart when
// editing, because both functions have the same signature and a swap would still compile.
ElementHandle* window_content(OrvHostWindow* window) {
  return window && window->window ? new_handle(window->root_canvas) : nullptr;
}

// Callers release the shim's malloc'ed strings through this entry, so that allocation and release
// use the same C runtime.
ORV_SHIM_BODY(orv_xaml_c_string_free, free_text);

// Process-wide callback slots.
ORV_SHIM_SLOT(orv_xaml_set_appearance_handler, appearance);
ORV_SHIM_SLOT(orv_xaml_set_chrome_inset_handler, chrome_inset);
ORV_SHIM_SLOT(orv_xaml_set_field_key_handler, field_key);
ORV_SHIM_SLOT(orv_xaml_set_forward_handler, forward);
ORV_SHIM_SLOT(orv_xaml_set_lifecycle_handler, lifecycle);
ORV_SHIM_SLOT(orv_xaml_set_menu_handler, menu);
ORV_SHIM_SLOT(orv_xaml_set_pointer_mode_handler, pointer_mode);
// The slot that Shim::present_handler reads back.
ORV_SHIM_SLOT(orv_xaml_set_present_handler, present);
ORV_SHIM_SLOT(orv_xaml_set_quit_handler, quit);
ORV_SHIM_SLOT(orv_xaml_set_status_item_handler, status_item);
ORV_SHIM_SLOT(orv_xaml_set_toolbar_search_handler, toolbar_search);
ORV_SHIM_SLOT(orv_xaml_set_window_state_handler, window_state);
ORV_SHIM_SLOT(orv_xaml_set_trace_handler, trace);
// A setter like its neighbours, although its entry name lacks the "set": calling it stores the
// link handler and handles no link.
ORV_SHIM_SLOT(orv_xaml_label_link_handler, label_link);
// Bound to a function because it carries three handlers in one call.
ORV_SHIM_BODY(orv_xaml_set_window2_handlers, store_window2_handlers);
// Unlike the entries above, this one and the next run functions of the shim instead of writing a
// Callbacks field directly.
ORV_SHIM_BODY(orv_xaml_window_on_resize, on_main_content_size);
ORV_SHIM_BODY(orv_xaml_set_drag_region, set_drag_region);

// Windows and the loop.
ORV_SHIM_BODY(orv_xaml_window_new, open_main_window);
// The main window has its own functions for opening and destroying; windows from
// orv_xaml_window_new2 go through open_secondary_window and destroy_secondary_window below.
ORV_SHIM_BODY(orv_xaml_destroy_main_window, destroy_main_window);
ORV_SHIM_BODY(orv_xaml_window_show, show_main_window);
// Goes through the adapter, as run() itself accepts no window argument.
ORV_SHIM_BODY(orv_xaml_run, run_loop);
ORV_SHIM_BODY(orv_xaml_post, post);
ORV_SHIM_BODY(orv_xaml_post_delayed, post_delayed);
ORV_SHIM_BODY(orv_xaml_post_quit, post_quit);
ORV_SHIM_BODY(orv_xaml_request_frame, request_frame);
ORV_SHIM_BODY(orv_xaml_cancel_frame, cancel_frame);
ORV_SHIM_BODY(orv_xaml_window_content_size, content_size);
// This entry yields content_canvas and the next one root_canvas; see the two adapters above before
// changing either.
ORV_SHIM_BODY(orv_xaml_window_root, window_root);
ORV_SHIM_BODY(orv_xaml_window_content, window_content);
ORV_SHIM_BODY(orv_xaml_window_new2, open_secondary_window);
ORV_SHIM_BODY(orv_xaml_window_destroy, destroy_secondary_window);
ORV_SHIM_BODY(orv_xaml_window_core_root, secondary_core_root);
ORV_SHIM_BODY(orv_xaml_window_request_close, request_close);
ORV_SHIM_BODY(orv_xaml_window_raise, raise);
ORV_SHIM_BODY(orv_xaml_window_set_title, set_title);
ORV_SHIM_BODY(orv_xaml_window_attention, attention);
ORV_SHIM_BODY(orv_xaml_window_set_private, set_private);
// This is the appearance of one window. The similarly named orv_xaml_set_appearance is bound to
// set_appearance_mode further down, so the two must not be exchanged.
ORV_SHIM_BODY(orv_xaml_window_set_appearance, set_appearance);
ORV_SHIM_BODY(orv_xaml_window_set_behavior, set_behavior);
ORV_SHIM_BODY(orv_xaml_window_frame, window_frame);
ORV_SHIM_BODY(orv_xaml_window_set_content_size, set_content_size);
ORV_SHIM_BODY(orv_xaml_window_set_limits, set_limits);
ORV_SHIM_BODY(orv_xaml_window_set_state, set_state);
ORV_SHIM_BODY(orv_xaml_monitors, monitors);

// Elements: tree, common state, destruction.
ORV_SHIM_BODY(orv_xaml_add_child, add_child);
// A panel drops the child from its list. A decorator or content control is emptied only if the
// given child is the one it holds now, so a late call for a child already replaced leaves the new
// one in place.
ORV_SHIM_BODY(orv_xaml_remove_child, remove_child);
// Works between panels: the child is taken out only of a panel and appended only to a panel. A
// counted reference keeps it alive in between, when no parent holds it.
ORV_SHIM_BODY(orv_xaml_reparent, reparent);
// The handle is deleted, so it must not be used again. Before that the element's popover is
// closed, its loaded handlers are removed and its side table entries erased, since those tables
// are keyed by the element. Null is ignored.
ORV_SHIM_BODY(orv_xaml_destroy_element, destroy_element);
// Zero collapses the element and any other value shows it. Hiding also rechecks the tooltips.
ORV_SHIM_BODY(orv_xaml_set_visible, set_visible);
// Acts only on elements that carry orv_ui::kControl; for others the call does nothing.
ORV_SHIM_BODY(orv_xaml_set_enabled, set_enabled);
ORV_SHIM_BODY(orv_xaml_set_name, set_name);
// Null and empty text both remove the stored tooltip, and the tooltip code is told of the change
// either way.
ORV_SHIM_BODY(orv_xaml_set_tooltip, set_tooltip);
// A navigation element is offered the call first and ends it if it takes it. Of the rest, a panel
// that is neither a control nor a picker is left unchanged.
ORV_SHIM_BODY(orv_xaml_set_flow_direction, set_flow_direction);
// Records the element in a side table as well as switching its hit testing off. The next entry
// switches it back on only for elements found in that table.
ORV_SHIM_BODY(orv_xaml_set_passthrough, set_passthrough);
ORV_SHIM_BODY(orv_xaml_hit_testable, hit_testable);
// Kind 0 erases the stored value, 1 to 17 are kept, and anything else becomes 1, the arrow: 17
// stays 17, while 18 and -3 both turn into 1.
ORV_SHIM_BODY(orv_xaml_set_cursor, set_cursor);
// Registering twice makes both callbacks run. A null callback registers nothing, and the context
// value is handed back as it was given.
ORV_SHIM_BODY(orv_xaml_on_control_loaded, on_control_loaded);
// Does nothing until the element is in a window. With a focus argument of 0 it acts only if the
// element holds the focus, so it cannot take focus from another one.
ORV_SHIM_BODY(orv_xaml_control_focus, control_focus);
ORV_SHIM_BODY(orv_xaml_set_geometry, set_geometry);

// Containers, surfaces and fills.
ORV_SHIM_BODY(orv_xaml_container_new, container_new);
ORV_SHIM_BODY(orv_xaml_container_set_background, container_set_background);
ORV_SHIM_BODY(orv_xaml_container_animate_color, container_animate_color);
ORV_SHIM_BODY(orv_xaml_container_set_card, container_set_card);
ORV_SHIM_BODY(orv_xaml_container_set_surface, container_set_surface);
ORV_SHIM_BODY(orv_xaml_container_set_border, container_set_border);
ORV_SHIM_BODY(orv_xaml_container_set_corner, container_set_corner);
ORV_SHIM_BODY(orv_xaml_container_set_shadow, container_set_shadow);
ORV_SHIM_BODY(orv_xaml_container_set_linear_gradient, container_set_linear_gradient);
ORV_SHIM_BODY(orv_xaml_container_set_radial_gradient, container_set_radial_gradient);
ORV_SHIM_BODY(orv_xaml_container_set_conic_gradient, container_set_conic_gradient);
ORV_SHIM_BODY(orv_xaml_free_fill, free_fill);
ORV_SHIM_BODY(orv_xaml_cover_page, cover_page);
ORV_SHIM_BODY(orv_xaml_cover_escape, cover_escape);

// Measurement.
ORV_SHIM_BODY(orv_xaml_measure, measure);
ORV_SHIM_BODY(orv_xaml_baseline, baseline);
ORV_SHIM_BODY(orv_xaml_width_height, width_height);
ORV_SHIM_BODY(orv_xaml_resize, resize);

// Labels.
ORV_SHIM_BODY(orv_xaml_label_new, label_new);
ORV_SHIM_BODY(orv_xaml_label_set_text, label_set_text);
ORV_SHIM_BODY(orv_xaml_label_set_text_named, label_set_text_named);
ORV_SHIM_BODY(orv_xaml_label_runs_clear, label_runs_clear);
ORV_SHIM_BODY(orv_xaml_label_runs_add, label_runs_add);
ORV_SHIM_BODY(orv_xaml_label_report_selection, label_report_selection);
ORV_SHIM_BODY(orv_xaml_label_set_alignment, label_set_alignment);
ORV_SHIM_BODY(orv_xaml_label_set_direction, label_set_direction);
ORV_SHIM_BODY(orv_xaml_label_set_color, label_set_color);
ORV_SHIM_BODY(orv_xaml_label_set_font, label_set_font);
ORV_SHIM_BODY(orv_xaml_label_set_font_family, label_set_font_family);
ORV_SHIM_BODY(orv_xaml_label_set_features, label_set_features);
ORV_SHIM_BODY(orv_xaml_label_set_lines, label_set_lines);
ORV_SHIM_BODY(orv_xaml_label_set_secondary, label_set_secondary);
ORV_SHIM_BODY(orv_xaml_label_set_selectable, label_set_selectable);
ORV_SHIM_BODY(orv_xaml_label_text, label_text);
ORV_SHIM_BODY(orv_xaml_label_text_size, label_text_size);
ORV_SHIM_BODY(orv_xaml_label_wraps, label_wraps);
ORV_SHIM_BODY(orv_xaml_measure_text, measure_text);

// Buttons.
ORV_SHIM_BODY(orv_xaml_button_new, button_new);
ORV_SHIM_BODY(orv_xaml_button_set_content, button_set_content);
ORV_SHIM_BODY(orv_xaml_button_set_text, button_set_text);
ORV_SHIM_BODY(orv_xaml_button_set_style, button_set_style);
ORV_SHIM_BODY(orv_xaml_button_set_selected, button_set_selected);

// Text fields and areas.
ORV_SHIM_BODY(orv_xaml_text_field_new, text_field_new);
ORV_SHIM_BODY(orv_xaml_text_field_set_text, text_field_set_text);
ORV_SHIM_BODY(orv_xaml_text_field_set_placeholder, text_field_set_placeholder);
ORV_SHIM_BODY(orv_xaml_text_field_set_plain, text_field_set_plain);
ORV_SHIM_BODY(orv_xaml_text_field_select, text_field_select);
ORV_SHIM_BODY(orv_xaml_field_is_secure, field_is_secure);
ORV_SHIM_BODY(orv_xaml_field_set_secure, field_set_secure);
ORV_SHIM_BODY(orv_xaml_field_set_type, field_set_type);
// The macro takes the whole entry name, so entries with another prefix, like these, are bound in
// the same way.
ORV_SHIM_BODY(orv_textarea_xaml_new, textarea_new);
ORV_SHIM_BODY(orv_textarea_xaml_set_text, textarea_set_text);
ORV_SHIM_BODY(orv_textarea_xaml_set_editable, textarea_set_editable);
ORV_SHIM_BODY(orv_textarea_xaml_set_font, textarea_set_font);
ORV_SHIM_BODY(orv_textarea_xaml_set_selectable, textarea_set_selectable);
ORV_SHIM_BODY(orv_textarea_xaml_set_spellcheck, textarea_set_spellcheck);

// Toggles, sliders and progress.
ORV_SHIM_BODY(orv_xaml_toggle_new, toggle_new);
ORV_SHIM_BODY(orv_xaml_checkbox_new, checkbox_new);
ORV_SHIM_BODY(orv_xaml_toggle_set_on, toggle_set_on);
ORV_SHIM_BODY(orv_xaml_slider_new, slider_new);
ORV_SHIM_BODY(orv_xaml_slider_set_value, slider_set_value);
ORV_SHIM_BODY(orv_xaml_progress_new, progress_new);
ORV_SHIM_BODY(orv_xaml_progress_set_value, progress_set_value);
ORV_SHIM_BODY(orv_xaml_progress_is_ring, progress_is_ring);
ORV_SHIM_BODY(orv_spinner_xaml_new, spinner_new);
ORV_SHIM_BODY(orv_spinner_xaml_set_active, spinner_set_active);

// Pickers and combo boxes.
ORV_SHIM_BODY(orv_picker_xaml_new, picker_new);
ORV_SHIM_BODY(orv_picker_xaml_set_options, picker_set_options);
ORV_SHIM_BODY(orv_picker_xaml_set_selected, picker_set_selected);
// The general set_enabled passes over elements without orv_ui::kControl, and a picker can be a
// plain panel, as the test in set_flow_direction shows. Pickers are therefore switched through
// this entry.
ORV_SHIM_BODY(orv_picker_xaml_set_enabled, picker_set_enabled);
ORV_SHIM_BODY(orv_combo_xaml_new, combo_new);
ORV_SHIM_BODY(orv_combo_xaml_set_items, combo_set_items);
ORV_SHIM_BODY(orv_combo_xaml_set_text, combo_set_text);

// Colour, search, date and time pickers.
ORV_SHIM_BODY(orv_colorpicker_xaml_new, colorpicker_new);
ORV_SHIM_BODY(orv_colorpicker_xaml_set_color, colorpicker_set_color);
ORV_SHIM_BODY(orv_search_xaml_new, search_new);
ORV_SHIM_BODY(orv_search_xaml_set_text, search_set_text);
ORV_SHIM_BODY(orv_datetime_xaml_date_new, date_new);
ORV_SHIM_BODY(orv_datetime_xaml_date_set, date_set);
ORV_SHIM_BODY(orv_datetime_xaml_time_new, time_new);
ORV_SHIM_BODY(orv_datetime_xaml_time_set, time_set);

// Disclosures, popovers and the inspector.
ORV_SHIM_BODY(orv_xaml_disclosure_new, disclosure_new);
ORV_SHIM_BODY(orv_xaml_disclosure_expand, disclosure_expand);
ORV_SHIM_BODY(orv_xaml_disclosure_set_header, disclosure_set_header);
ORV_SHIM_BODY(orv_xaml_disclosure_measure, disclosure_measure);
ORV_SHIM_BODY(orv_xaml_popover, popover);
// The same function runs inside destroy_element, so a popover can be closed by this entry or by
// the end of the element it belongs to.
ORV_SHIM_BODY(orv_xaml_close_popover, close_popover);
ORV_SHIM_BODY(orv_xaml_inspector_new, inspector_new);
ORV_SHIM_BODY(orv_xaml_inspector_set_open, inspector_set_open);

// Toasts and dividers.
ORV_SHIM_BODY(orv_xaml_toast, toast);
ORV_SHIM_BODY(orv_xaml_divider_new, divider_new);

// Accessibility and automation.
ORV_SHIM_BODY(orv_xaml_semantics, semantics);
ORV_SHIM_BODY(orv_xaml_query_semantics, query_semantics);
ORV_SHIM_BODY(orv_xaml_query_element, query_element);
ORV_SHIM_BODY(orv_xaml_announce, announce);

// Navigation lists.
ORV_SHIM_BODY(orv_xaml_navlist_new, navlist_new);
ORV_SHIM_BODY(orv_xaml_navlist_set_items, navlist_set_items);
ORV_SHIM_BODY(orv_xaml_navlist_set_selected, navlist_set_selected);

// Navigation views and document tabs.
ORV_SHIM_BODY(orv_xaml_nav_new, nav_new);
ORV_SHIM_BODY(orv_xaml_nav_content, nav_content);
ORV_SHIM_BODY(orv_xaml_nav_set_page, nav_set_page);
ORV_SHIM_BODY(orv_xaml_nav_set_back, nav_set_back);
ORV_SHIM_BODY(orv_xaml_nav_set_header, nav_set_header);
ORV_SHIM_BODY(orv_xaml_nav_set_items, nav_set_items);
ORV_SHIM_BODY(orv_xaml_nav_set_pane, nav_set_pane);
ORV_SHIM_BODY(orv_xaml_nav_set_selected, nav_set_selected);
ORV_SHIM_BODY(orv_xaml_doc_tabs_show, doc_tabs_show);
ORV_SHIM_BODY(orv_xaml_doc_tabs_sync, doc_tabs_sync);

// The virtualised list.
ORV_SHIM_BODY(orv_winui_list_new, list_new);
ORV_SHIM_BODY(orv_winui_list_dispose, list_dispose);
ORV_SHIM_BODY(orv_winui_list_frame, list_frame);
ORV_SHIM_BODY(orv_winui_list_set_length, list_set_length);
ORV_SHIM_BODY(orv_winui_list_headers, list_headers);
ORV_SHIM_BODY(orv_winui_list_set_inert, list_set_inert);
ORV_SHIM_BODY(orv_winui_list_set_selected, list_set_selected);
ORV_SHIM_BODY(orv_winui_list_cell_set_height, list_cell_set_height);
ORV_SHIM_BODY(orv_winui_list_action_begin, list_action_begin);
ORV_SHIM_BODY(orv_winui_list_action_add, list_action_add);
ORV_SHIM_BODY(orv_winui_list_action_end, list_action_end);
ORV_SHIM_BODY(orv_winui_list_cells_visible, list_cells_visible);
ORV_SHIM_BODY(orv_winui_list_metrics, list_metrics);
ORV_SHIM_BODY(orv_winui_list_set_reveal, list_set_reveal);
ORV_SHIM_BODY(orv_winui_list_layout_reveal, list_layout_reveal);
ORV_SHIM_BODY(orv_winui_list_settling, list_settling);
ORV_SHIM_BODY(orv_winui_list_pinned_header, list_pinned_header);
ORV_SHIM_BODY(orv_winui_list_pinned_header_place, list_pinned_header_place);

// The tree view.
ORV_SHIM_BODY(orv_xaml_tree_new, tree_new);
ORV_SHIM_BODY(orv_xaml_tree_add_node, tree_add_node);
ORV_SHIM_BODY(orv_xaml_tree_clear, tree_clear);
ORV_SHIM_BODY(orv_xaml_tree_end_update, tree_end_update);
ORV_SHIM_BODY(orv_xaml_tree_expand, tree_expand);
ORV_SHIM_BODY(orv_xaml_tree_reveal, tree_reveal);
ORV_SHIM_BODY(orv_xaml_tree_select, tree_select);
ORV_SHIM_BODY(orv_xaml_tree_is_realized, tree_is_realized);
ORV_SHIM_BODY(orv_xaml_tree_content_host, tree_content_host);
ORV_SHIM_BODY(orv_xaml_tree_free, tree_free);

// Keys and focus.
ORV_SHIM_BODY(orv_xaml_set_focusable, set_focusable);
ORV_SHIM_BODY(orv_xaml_enable_focus, enable_focus);
ORV_SHIM_BODY(orv_xaml_set_tab_scope, set_tab_scope);
ORV_SHIM_BODY(orv_xaml_set_modal, set_modal);

// Theme and system settings.
ORV_SHIM_BODY(orv_xaml_is_dark_mode, dark_mode);
ORV_SHIM_BODY(orv_xaml_element_is_dark, element_is_dark);
ORV_SHIM_BODY(orv_xaml_element_window, element_is_dark);
ORV_SHIM_BODY(orv_xaml_theme_color, theme_color);
ORV_SHIM_BODY(orv_xaml_set_theme_palette, set_theme_palette);
// Named apart from set_appearance, which is already the body of the window entry; one name for
// both would be an overload, and the binding macro could not take its address.
ORV_SHIM_BODY(orv_xaml_set_appearance, set_appearance_mode);
ORV_SHIM_BODY(orv_xaml_set_language, set_language);
ORV_SHIM_BODY(orv_xaml_system_text_scale, system_text_scale);
ORV_SHIM_BODY(orv_xaml_reduce_motion, reduce_motion);
ORV_SHIM_BODY(orv_xaml_watch_text_scale, watch_text_scale);
ORV_SHIM_BODY(orv_xaml_watch_reduce_motion, watch_reduce_motion);
ORV_SHIM_BODY(orv_xaml_primary_pointer, primary_pointer);

// Images.
ORV_SHIM_BODY(orv_xaml_image_register, register_image);
ORV_SHIM_BODY(orv_xaml_image_unregister, unregister_image);
ORV_SHIM_BODY(orv_xaml_encode_image, encode_registered_image);
ORV_SHIM_BODY(orv_xaml_canvas_bitmap, render_canvas_bitmap);
ORV_SHIM_BODY(orv_xaml_image_new_cached, image_new_cached);
ORV_SHIM_BODY(orv_xaml_image_new_data, image_new_data);
ORV_SHIM_BODY(orv_xaml_image_source_new, image_source_new);
ORV_SHIM_BODY(orv_xaml_imageicon_new, imageicon_new);
ORV_SHIM_BODY(orv_xaml_image_view_set_cached, image_view_set_cached);
ORV_SHIM_BODY(orv_xaml_image_view_set_data, image_view_set_data);
ORV_SHIM_BODY(orv_xaml_image_view_set_source, image_view_set_source);
ORV_SHIM_BODY(orv_xaml_image_view_set_recolor, image_view_set_recolor);
ORV_SHIM_BODY(orv_xaml_image_view_recolor, image_view_recolor);
ORV_SHIM_BODY(orv_xaml_vector_icon_new, vector_icon_new);
ORV_SHIM_BODY(orv_xaml_image_view_set_vector, image_view_set_vector);
// The body's name need not follow the entry's, here or for the image registry above. Only the pair
// written on the line joins them, so renaming a function means editing its binding too.
ORV_SHIM_BODY(orv_xaml_canvas_new, new_canvas);
ORV_SHIM_BODY(orv_xaml_canvas_update, update_canvas);

// Fonts.
ORV_SHIM_BODY(orv_xaml_font_families, font_families);

// Snapshots.
ORV_SHIM_BODY(orv_xaml_snapshot_window, snapshot_window);
ORV_SHIM_BODY(orv_xaml_snapshot_window2, snapshot_window2);
ORV_SHIM_BODY(orv_xaml_snapshot_size, snapshot_size);
ORV_SHIM_BODY(orv_xaml_snapshot_origin, snapshot_origin);

// Gestures, hit slop and the drag axis.
ORV_SHIM_BODY(orv_xaml_enable_gesture, enable_gesture);
ORV_SHIM_BODY(orv_xaml_set_hit_slop, set_hit_slop);
ORV_SHIM_BODY(orv_xaml_set_drag_axis, set_drag_axis);

// Scroll views.
ORV_SHIM_BODY(orv_xaml_scroll_new, scroll_new);
ORV_SHIM_BODY(orv_xaml_scroll_configure, scroll_configure);
ORV_SHIM_BODY(orv_xaml_scroll_set_content_size, scroll_set_content_size);
ORV_SHIM_BODY(orv_xaml_scroll_to, scroll_to);
ORV_SHIM_BODY(orv_xaml_scroll_to_zoom, scroll_to_zoom);
ORV_SHIM_BODY(orv_xaml_scroll_to_fraction, scroll_to_fraction);

// Animated property changes.
ORV_SHIM_BODY(orv_xaml_set_geometry_animated, set_geometry_animated);
ORV_SHIM_BODY(orv_xaml_set_opacity, set_opacity);
ORV_SHIM_BODY(orv_xaml_set_transform, set_transform);

// Drag and drop.
ORV_SHIM_BODY(orv_xaml_drag_source, drag_source);
ORV_SHIM_BODY(orv_xaml_drop_target, drop_target);

// Menus, toolbars, the shell and presentations.
ORV_SHIM_BODY(orv_xaml_set_app_menu, set_app_menu);
ORV_SHIM_BODY(orv_xaml_window_set_menu, window_set_menu);
ORV_SHIM_BODY(orv_xaml_set_context_menu, set_context_menu);
ORV_SHIM_BODY(orv_xaml_show_context_menu, show_context_menu);
ORV_SHIM_BODY(orv_xaml_toolbar_insert, toolbar_insert);
ORV_SHIM_BODY(orv_xaml_toolbar_remove, toolbar_remove);
ORV_SHIM_BODY(orv_xaml_toolbar_display, toolbar_display);
ORV_SHIM_BODY(orv_xaml_toggle_sidebar, toggle_sidebar);
ORV_SHIM_BODY(orv_xaml_toolbar_focus, toolbar_focus);
ORV_SHIM_BODY(orv_xaml_toolbar_set_checked, toolbar_set_checked);
ORV_SHIM_BODY(orv_xaml_toolbar_set_enabled, toolbar_set_enabled);
ORV_SHIM_BODY(orv_xaml_toolbar_set_label, toolbar_set_label);
ORV_SHIM_BODY(orv_xaml_toolbar_set_menu_selection, toolbar_set_menu_selection);
ORV_SHIM_BODY(orv_xaml_toolbar_set_search_suggestions, toolbar_set_search_suggestions);
ORV_SHIM_BODY(orv_xaml_toolbar_set_search_text, toolbar_set_search_text);
ORV_SHIM_BODY(orv_xaml_present_dialog, present_dialog);
ORV_SHIM_BODY(orv_xaml_present_prompt, present_prompt);
ORV_SHIM_BODY(orv_xaml_present_file_open, present_file_open);
ORV_SHIM_BODY(orv_xaml_present_file_save, present_file_save);
ORV_SHIM_BODY(orv_xaml_present_folder_open, present_folder_open);
ORV_SHIM_BODY(orv_xaml_dismiss_dialog, dismiss_dialog);
ORV_SHIM_BODY(orv_xaml_claim_instance, claim_instance);
ORV_SHIM_BODY(orv_xaml_set_keep_running, set_keep_running);
ORV_SHIM_BODY(orv_xaml_status_item_set, status_item_set);
ORV_SHIM_BODY(orv_xaml_status_item_retain, status_item_retain);
ORV_SHIM_BODY(orv_xaml_set_jump_list, set_jump_list);
ORV_SHIM_BODY(orv_xaml_set_alert_badge, set_alert_badge);
ORV_SHIM_BODY(orv_xaml_set_app_progress, set_app_progress);
ORV_SHIM_BODY(orv_xaml_set_app_icon, set_app_icon);
ORV_SHIM_BODY(orv_xaml_open_url, open_url);
// Further bindings belong above the #undef lines that follow, while the two macros still exist and
// the namespace is open.
ORV_SHIM_BODY(orv_xaml_later_os_build, later_os_build);

#undef ORV_SHIM_BODY
#undef ORV_SHIM_SLOT

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim

// Spelled out in full because the entries are defined outside the namespaces. Shim sits in an
// unnamed namespace, yet this name reaches it within the same source file.
#define ORV_XAML_IMPL orv_toolkit_xaml_sys::shim::Shim
// Must stay last. Defining the entries uses Body for each one, and a specialization declared after
// such a use is ill-formed, so a binding moved below this line would break the build.
ORV_XAML_DEFINE_ENTRIES()
