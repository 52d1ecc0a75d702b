// Every entry called the way the backend calls it: texts from std::string,
// flags from bool and bytes, counts from container sizes, context words from
// packed node ids. A change to a declaration that breaks any backend call
// fails to compile here first.

#include "call_sites.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace orv_toolkit_xaml_sys::call_sites {
namespace {

// A node id packed as the backend packs it: version high, index low.
constexpr uint64_t node_ctx(uint32_t version, uint32_t index) {
  // The version is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // node_ctx(1, 7) gives 0x0000000100000007, which is 4294967303.
  return (uint64_t{version} << 32) | index;
}
// All 64 bits set, the same word as node_ctx(0xFFFFFFFF, 0xFFFFFFFF), so that pair cannot also
// stand for a node.
constexpr uint64_t kNoNode = ~uint64_t{0};

int32_t flag(bool value) { return value ? 1 : 0; }
// Counts elements, not bytes: nine doubles give 9. The cast narrows size_t, so a container must
// hold no more than 2147483647 items.
int32_t count_of(const auto& items) { return static_cast<int32_t>(items.size()); }

// Callback shapes the backend's trampolines have.
void on_ctx(uint64_t) {}
// Function pointers do not convert between parameter lists, so each stub has to match its slot
// exactly. If an entry's callback took int64_t where the stub has int32_t, the call that passes it
// would stop compiling.
void on_int(uint64_t, int32_t) {}
void on_text(uint64_t, const char*) {}
void on_slider(uint64_t, double, int32_t) {}
void on_color(uint64_t, double, double, double, double) {}
void on_date(uint64_t, int32_t, int32_t, int32_t) {}
void on_time(uint64_t, int64_t) {}
void on_selection(uint64_t, uint32_t, uint32_t) {}
void on_size(uint64_t, int32_t, int32_t, int32_t) {}
void on_tab(uint64_t, int32_t, int32_t, const char*) {}
void on_gesture(uint64_t, int32_t, double, double, double, double) {}
void on_scroll(uint64_t, int32_t, double, double) {}
void on_frame(uint64_t, double) {}
int32_t handles_keys(uint64_t) { return 1; }
// Has the same type as handles_keys, so the compiler cannot notice if the two trade places in
// orv_xaml_canvas_new or orv_xaml_set_focusable.
int32_t captures_keyboard(uint64_t) { return 0; }
void on_key(uint64_t, const char*, const char*, int32_t) {}
int32_t on_field_key(uint64_t, const char*, int32_t) { return 0; }
void on_tree_expanded(uint64_t, uint64_t, int32_t) {}
void on_tree_selection(uint64_t, const uint64_t*, int32_t) {}
void on_element(ElementHandle*) {}
// The list callbacks identify their list by an element handle, where the tree and the controls get
// the packed context word. That is why orv_winui_list_new is called without ctx.
void on_list_select(ElementHandle*, int32_t, int32_t) {}
void on_list_prepare(ElementHandle*, ElementHandle*, int32_t) {}
void on_list_action(ElementHandle*, int32_t, uint64_t, int32_t, int32_t) {}
// Answers with the proposed row unchanged, so asking to move to row 4 yields 4.
int32_t on_list_move_target(ElementHandle*, int32_t, int32_t to) { return to; }
void on_list_move(ElementHandle*, int32_t, int32_t) {}
// The bytes come back as the return value and their length through out_length. The length is
// written even when there are no bytes, so the caller does not read an unset value.
uint8_t* drag_payload(ElementHandle*, double, double, uint64_t* out_length) {
  *out_length = 0;
  return nullptr;
}
// Counterpart of drag_payload. Since it uses std::free, a payload that is not null has to come
// from malloc; for the null payload above, free does nothing.
void drag_release(uint8_t* bytes, uint64_t) { std::free(bytes); }
bool drop_accept(ElementHandle*, double, double, const char*, bool) { return true; }
bool drop_bytes(ElementHandle*, double, double, const uint8_t*, uint64_t, bool) { return true; }
void on_notify() {}
void on_inset(uint64_t, double) {}
void on_forward(const char*, int32_t) {}
void on_state(int32_t) {}
void on_menu(uint64_t) {}
void on_present(uint64_t, int32_t, int32_t, const char*) {}
void on_status_item(int32_t, uint64_t) {}
void on_toolbar(uint64_t, int32_t, int32_t, const char*) {}
void on_window_resize(uint64_t, int32_t, int32_t) {}
void on_window_state(uint64_t, int32_t) {}
void on_content_size(int32_t, int32_t) {}
void run_posted(void*) {}

// Texts returned by the entries go back through the entry made for them, not through std::free,
// because the side that allocated them also has to release them.
void free_text(char* text) { orv_xaml_c_string_free(text); }

}  // namespace

// Elements are made first, used group by group, and destroyed towards the end, so a new entry's
// call belongs after the constructor of the handle it needs. The two window parameters have
// different types, and each window entry is given the one it is declared for. A (void) cast marks
// a result that is dropped on purpose.
void call_every_entry(OrvHostWindow* main_window, OrvWindow2* second_window) {
  const uint64_t ctx = node_ctx(1, 7);
  const std::string title = "Paris";
  const bool wraps = true;

  // Process-wide handlers, registered at start-up.
  orv_xaml_set_appearance_handler(on_notify);
  orv_xaml_set_chrome_inset_handler(on_inset);
  orv_xaml_set_field_key_handler(on_field_key);
  orv_xaml_set_forward_handler(on_forward);
  orv_xaml_set_lifecycle_handler(on_state);
  orv_xaml_set_menu_handler(on_menu);
  // Shares on_state with the lifecycle handler: both report a single int32_t and carry no context
  // word.
  orv_xaml_set_pointer_mode_handler(on_state);
  orv_xaml_set_present_handler(on_present);
  orv_xaml_set_quit_handler(on_notify);
  orv_xaml_set_status_item_handler(on_status_item);
  orv_xaml_set_toolbar_search_handler(on_toolbar);
  // The three callbacks differ in shape, so the compiler rejects them in any other order.
  orv_xaml_set_window2_handlers(on_window_resize, on_ctx, on_int);
  orv_xaml_set_window_state_handler(on_window_state);
  orv_xaml_set_trace_handler(on_text);
  orv_xaml_label_link_handler(on_text);
  orv_xaml_watch_text_scale(on_notify);
  orv_xaml_watch_reduce_motion(on_notify);
  orv_xaml_set_keep_running(flag(false));
  // Seven colours of 24 bits without an alpha byte, unlike the 0xFF202020 style used for labels.
  // The braces fill the fields in declaration order, so reordering fields of the same type would
  // still compile and shift the colours.
  const OrvXamlAccentPalette palette{0x0078D4, 0x4CC2FF, 0x99EBFF, 0xBFF5FF,
                                     0x005A9E, 0x004275, 0x002642};
  orv_xaml_set_theme_palette(&palette);

  // Environment queries.
  (void)orv_xaml_is_dark_mode();
  (void)orv_xaml_later_os_build();
  (void)orv_xaml_system_text_scale();
  (void)orv_xaml_reduce_motion();
  (void)orv_xaml_primary_pointer();
  // Receives the colour through the pointer; starting at 0 gives it a defined value even if
  // nothing is written.
  uint32_t packed = 0;
  (void)orv_xaml_theme_color("SystemAccentColor", flag(true), &packed);
  (void)orv_xaml_claim_instance("dev.orv.travel");

  // Constructors.
  ElementHandle* container = orv_xaml_container_new();
  ElementHandle* label = orv_xaml_label_new(title.c_str(), flag(wraps));
  ElementHandle* button = orv_xaml_button_new("Go", ctx, on_ctx);
  ElementHandle* field = orv_xaml_text_field_new("", "Search", ctx, on_text);
  ElementHandle* area = orv_textarea_xaml_new("Notes", "", ctx, on_text);
  ElementHandle* toggle = orv_xaml_toggle_new(flag(true), ctx, on_int);
  ElementHandle* checkbox = orv_xaml_checkbox_new(flag(false), ctx, on_int);
  ElementHandle* slider = orv_xaml_slider_new(0.5, 0.0, 1.0, 0.001, ctx, on_slider);
  ElementHandle* progress = orv_xaml_progress_new(1, 457);
  // These flags are held as bytes instead of going through flag(). The same is done further down
  // for italic, tabular, icon_only and paging.
  const uint8_t large = 1, spinning = 1;
  ElementHandle* spinner = orv_spinner_xaml_new(large, spinning);
  // Options travel as one text joined by newlines, so "Walk\nBike" is two entries and an option's
  // own text cannot contain a newline.
  ElementHandle* picker = orv_picker_xaml_new(0u, "Walk\nBike", 0, ctx, on_int);
  ElementHandle* combo = orv_combo_xaml_new("a\nb", "a", "Pick", ctx, on_text);
  ElementHandle* color = orv_colorpicker_xaml_new(1.0, 0.0, 0.0, 1.0, 1, "Tint", ctx, on_color);
  ElementHandle* search = orv_search_xaml_new("Find", "", ctx, on_text);
  // Dates are passed by value as year, month and day in one struct, while on_date receives the
  // same three parts as separate int32_t values.
  const OrvCivilDate day{2000, 3, 1}, first{1999, 1, 1}, last{2030, 12, 31};
  ElementHandle* date = orv_datetime_xaml_date_new(0, day, 1, first, 1, last, ctx, on_date);
  ElementHandle* time = orv_datetime_xaml_time_new(int64_t{3600}, ctx, on_time);
  ElementHandle* disclosure = orv_xaml_disclosure_new("More", flag(false), ctx, on_int);
  ElementHandle* divider = orv_xaml_divider_new(0);
  // The constructor returns one handle and writes two more through these pointers. All three are
  // destroyed at teardown, and starting from null keeps them defined until then.
  ElementHandle* inspector_content = nullptr;
  ElementHandle* inspector_pane = nullptr;
  ElementHandle* inspector = orv_xaml_inspector_new(ctx, 280.0, flag(true), flag(false), on_size,
                                                    &inspector_content, &inspector_pane);
  // Two pairs of slots share a type: the first and last take on_element, and select and move both
  // take a handle with two int32_t. Swapping within a pair compiles, so their order has to be
  // checked by eye.
  ElementHandle* list = orv_winui_list_new(44.0, 1, 1, 0, on_element, on_list_select,
                                           on_list_prepare, on_list_action, on_list_move_target,
                                           on_list_move, on_element);
  ElementHandle* tree = orv_xaml_tree_new(ctx, 36.0, 16.0, 1, 0, on_tree_expanded,
                                          on_tree_selection, on_element);
  ElementHandle* navlist = orv_xaml_navlist_new(ctx, on_int);
  ElementHandle* nav_content = nullptr;
  // The pointer for the content handle sits between the callbacks and the four integers, not at
  // the end as in orv_xaml_inspector_new.
  ElementHandle* nav = orv_xaml_nav_new(ctx, on_int, on_size, on_ctx, &nav_content, 0, 0, 0, 0,
                                        "New tab", on_tab);
  ElementHandle* scroll_content = nullptr;
  ElementHandle* scroll = orv_xaml_scroll_new(&scroll_content, flag(false));
  ElementHandle* canvas = orv_xaml_canvas_new(ctx, handles_keys, captures_keyboard, on_key);
  // The elements are single bytes, so count_of gives the byte length, 8, for the image entries.
  const std::vector<uint8_t> png(8, 0);
  ElementHandle* image = orv_xaml_image_new_cached(uint64_t{42}, 0);
  ElementHandle* image_data = orv_xaml_image_new_data(png.data(), count_of(png), 1);
  ElementHandle* image_file = orv_xaml_image_source_new("/images/paris.png", 0);
  ElementHandle* image_icon = orv_xaml_imageicon_new("pin.png", 0, 0xFF202020u, 1);
  ElementHandle* vector = orv_xaml_vector_icon_new("V 24 24\n", 0, 0u, 0);

  // Tree of elements and common state.
  orv_xaml_add_child(container, label);
  // The parent comes first and the child second in all three calls. Both are ElementHandle
  // pointers, so a swapped pair would still compile.
  orv_xaml_remove_child(container, label);
  orv_xaml_reparent(container, label);
  orv_xaml_set_visible(label, flag(true));
  orv_xaml_set_enabled(button, flag(false));
  orv_xaml_set_name(button, "city_row:3");
  orv_xaml_set_tooltip(button, "");
  orv_xaml_set_flow_direction(label, flag(true));
  orv_xaml_set_passthrough(container);
  orv_xaml_hit_testable(container);
  orv_xaml_set_cursor(container, 12);
  orv_xaml_on_control_loaded(button, ctx, on_ctx);
  orv_xaml_control_focus(field, flag(true));
  (void)orv_xaml_element_is_dark(label);
  (void)orv_xaml_element_window(label);
  // These two variables are reused as outputs by the later size queries, so each query overwrites
  // the result of the one before.
  double width = 0, height = 0;
  orv_xaml_measure(label, -1.0, -1.0, &width, &height);
  (void)orv_xaml_baseline(label, 20.0);
  orv_xaml_width_height(container, &width, &height);
  orv_xaml_resize(container, 320.0, 240.0);
  orv_xaml_set_geometry(container, 10, 21, 101, 50);
  const std::vector<double> samples{0.0, 0.5, 1.0};
  // Holds a bare pointer into samples together with its count, 3. The vector must stay alive and
  // unchanged as long as anim is used, here up to the colour animation below.
  const OrvAnim anim{0, 250, 0, 0, count_of(samples), 0, samples.data()};
  orv_xaml_set_geometry_animated(container, 10.0, 21.0, 101.0, 50.0, &anim);
  // Passes null where the neighbouring calls pass &anim, so the form without an animation is
  // covered too.
  orv_xaml_set_opacity(container, 0.5, nullptr);
  orv_xaml_set_transform(container, 0.0, 0.0, 1.0, 1.0, 90.0, &anim);

  // Containers and surfaces.
  orv_xaml_container_set_background(container, 0x7FFF0000u);
  orv_xaml_container_animate_color(container, 0xFF00FF00u, &anim);
  orv_xaml_container_set_card(container, 8.0);
  orv_xaml_container_set_surface(container, 8.0, 15, flag(true));
  orv_xaml_container_set_border(container, 0xFF000000u, 1.0);
  orv_xaml_container_set_corner(container, 4.0);
  orv_xaml_container_set_shadow(container, 0x40000000u, 10.0, 0.0, 2.0);
  const double points[4] = {0, 0, 1, 1};
  const std::vector<double> stops{0.0, 1.0};
  const std::vector<uint32_t> colors{0xFFFF0000u, 0xFF0000FFu};
  // One count serves both arrays, so stops and colors must have equal length, here 2 each. With
  // fewer colours than stops, the entry would be told of elements that do not exist.
  orv_xaml_container_set_linear_gradient(container, points, stops.data(), colors.data(),
                                         count_of(stops));
  orv_xaml_container_set_radial_gradient(container, 0.5, 0.5, 0.5, stops.data(), colors.data(),
                                         count_of(stops));
  orv_xaml_container_set_conic_gradient(container, 0.5, 0.5, -90.0, stops.data(), colors.data(),
                                        count_of(stops));
  orv_xaml_free_fill(container);
  orv_xaml_cover_page(container);
  orv_xaml_cover_escape(container, ctx, on_ctx);

  // Labels.
  orv_xaml_label_set_text(label, title.c_str());
  orv_xaml_label_set_text_named(label, "3", "3 unread");
  orv_xaml_label_runs_clear(label, ctx);
  orv_xaml_label_runs_add(label, "bold", 0x1u, 0u, 0u, 1000, nullptr);
  orv_xaml_label_report_selection(label, ctx, on_selection);
  orv_xaml_label_set_alignment(label, 1);
  orv_xaml_label_set_direction(label, flag(true), 2u);
  orv_xaml_label_set_color(label, 0xFF202020u);
  const uint8_t italic = 0, tabular = 1;
  orv_xaml_label_set_font(label, 28.0, 600, italic, tabular);
  orv_xaml_label_set_font_family(label, "Segoe UI");
  orv_xaml_label_set_features(label, 0, 1);
  orv_xaml_label_set_lines(label, flag(wraps), 2, 0.0, 1.2);
  orv_xaml_label_set_secondary(label);
  orv_xaml_label_set_selectable(label, flag(true));
  // The returned text belongs to the caller, so it is released at once.
  free_text(orv_xaml_label_text(label));
  (void)orv_xaml_label_text_size(label, "abc");
  (void)orv_xaml_label_wraps(label);
  OrvXamlTextMetrics metrics{};
  (void)orv_xaml_measure_text("", 14.0, 400, 0, title.c_str(), &metrics);

  // Buttons, fields, toggles, pickers.
  const uint8_t icon_only = 0;
  (void)orv_xaml_button_set_content(button, "Go", "E710", "", "", icon_only);
  orv_xaml_button_set_text(button, "Go");
  orv_xaml_button_set_style(button, 3, 0xFF0078D4u, 0xFFFFFFFFu);
  orv_xaml_button_set_selected(button, flag(true));
  orv_xaml_text_field_set_text(field, "Rome");
  orv_xaml_text_field_set_placeholder(field, "City");
  orv_xaml_text_field_set_plain(field);
  orv_xaml_text_field_select(field, 0, 4);
  (void)orv_xaml_field_is_secure(field);
  // Returns a second handle next to field. Both are kept and both appear in the teardown list.
  ElementHandle* secure = orv_xaml_field_set_secure(field, flag(true), ctx, on_text, on_int);
  orv_xaml_field_set_type(field, 0, 2, 0);
  orv_textarea_xaml_set_text(area, "a\nb");
  orv_textarea_xaml_set_editable(area, flag(true));
  orv_textarea_xaml_set_font(area, 14.0, 400, 0);
  orv_textarea_xaml_set_selectable(area, flag(true));
  orv_textarea_xaml_set_spellcheck(area, flag(false));
  orv_xaml_toggle_set_on(toggle, flag(false));
  orv_xaml_slider_set_value(slider, 0.25);
  orv_xaml_progress_set_value(progress, 1000);
  (void)orv_xaml_progress_is_ring(progress);
  orv_spinner_xaml_set_active(spinner, 0);
  orv_picker_xaml_set_options(picker, "Walk\nBike\nBus");
  // Counted from 0, index 2 is "Bus", an entry that exists only since the line above replaced the
  // two original options with three.
  orv_picker_xaml_set_selected(picker, 2);
  orv_picker_xaml_set_enabled(picker, flag(true));
  orv_combo_xaml_set_items(combo, "a\nb\nc");
  orv_combo_xaml_set_text(combo, "c");
  orv_colorpicker_xaml_set_color(color, 0.0, 0.5, 1.0, 1.0);
  orv_search_xaml_set_text(search, "lyon");
  orv_datetime_xaml_date_set(date, day);
  orv_datetime_xaml_time_set(time, int64_t{7200});

  // Virtual list.
  const std::vector<int32_t> header_rows{0, 5};
  orv_winui_list_frame(list, 300.0, 600.0);
  orv_winui_list_set_length(list, 31);
  orv_winui_list_headers(list, header_rows.data(), count_of(header_rows));
  orv_winui_list_set_inert(list, header_rows.data(), count_of(header_rows));
  orv_winui_list_set_selected(list, header_rows.data(), count_of(header_rows));
  // Each slot starts with a null cell and index -1, so one that is not filled in can be told from
  // a real row. The array is then offered with its capacity, 40, after a call with null and 0.
  std::vector<OrvWinuiVisibleCell> cells(40, OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0.0, 0, 0});
  (void)orv_winui_list_cells_visible(list, nullptr, 0);
  (void)orv_winui_list_cells_visible(list, cells.data(), count_of(cells));
  // Stays null if the query above wrote no cell, because the slots were initialised that way.
  ElementHandle* cell = cells[0].cell;
  const double destructive_red[4] = {0.77, 0.17, 0.11, 1.0};
  orv_winui_list_action_begin(list, cell);
  // Actions are added between begin and end for the same cell. The colour is four doubles from 0
  // to 1, not a packed integer as in the label calls.
  orv_winui_list_action_add(list, cell, uint64_t{1}, 1, -1, "Delete", "E74D", 1, destructive_red);
  orv_winui_list_action_end(list, cell);
  // Hands back the generation read together with this cell, so handle and generation come from the
  // same query and must not be mixed between slots.
  orv_winui_list_cell_set_height(list, cell, cells[0].generation, 300.0, 44.0);
  orv_winui_list_set_reveal(list, -1, 3, flag(true));
  orv_winui_list_layout_reveal(list);
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  (void)orv_winui_list_settling(list);
  ElementHandle* pinned_host = nullptr;
  double pinned_width = 0;
  // The index is returned, while host and width come through pointers. Index and width then go
  // straight into the placing call, so the query has to run first.
  const int32_t pinned = orv_winui_list_pinned_header(list, &pinned_host, &pinned_width);
  orv_winui_list_pinned_header_place(list, pinned, pinned_width, 44.0);
  // Comes after the last list call. It does not replace orv_xaml_destroy_element, which still
  // receives the list at teardown; the tree is handled the same way.
  orv_winui_list_dispose(list);

  // Tree.
  const std::vector<uint64_t> selected_ids{7, 9};
  orv_xaml_tree_add_node(tree, 7, 0, 0, "Europe", 1, 0, 1);
  orv_xaml_tree_clear(tree);
  orv_xaml_tree_end_update(tree);
  orv_xaml_tree_expand(tree, 7, flag(true));
  orv_xaml_tree_reveal(tree, 7);
  orv_xaml_tree_select(tree, selected_ids.data(), count_of(selected_ids));
  double realized_width = 0;
  (void)orv_xaml_tree_is_realized(tree, 7, &realized_width);
  // Fetched while the tree still exists and destroyed on the next line, so it is left out of the
  // teardown list, which would otherwise destroy it a second time.
  ElementHandle* tree_host = orv_xaml_tree_content_host(tree, 7);
  orv_xaml_destroy_element(tree_host);
  orv_xaml_tree_free(tree);

  // Navigation.
  orv_xaml_navlist_set_items(navlist, "Discover\nTrip", "\n");
  orv_xaml_navlist_set_selected(navlist, 0);
  orv_xaml_nav_content(nav, navlist);
  orv_xaml_nav_set_page(nav, nullptr);
  orv_xaml_nav_set_back(nav, flag(false));
  orv_xaml_nav_set_header(nav, title.c_str());
  orv_xaml_nav_set_items(nav, "Discover\nTrip", "\n", "\n", "\n", "\n", "\n", "\n", "\n");
  orv_xaml_nav_set_pane(nav, 0);
  // The cast turns the unsigned value with all bits set into -1 as an int32_t.
  orv_xaml_nav_set_selected(nav, static_cast<int32_t>(0xFFFFFFFFu));
  orv_xaml_doc_tabs_show(nav, flag(false));
  // The literals are split because a hex escape takes every hex digit that follows: "\x1FB" would
  // be read as one escape too large for a char. Adjacent literals are joined only after escapes
  // are read.
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B", "a\x1F" "b");
  (void)orv_xaml_toggle_sidebar();

  // Accessibility.
  orv_xaml_semantics(button, "Go", "Opens the city", "", 1u, 0, flag(false));
  // The braces fill the fields in declaration order. The four text pointers start as null, so the
  // free_text calls below never receive an unset pointer.
  OrvXamlSemantics semantics{0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.0,
                             -1, -1, -1, 0, 0.0, 0.0, 0.0, 0.0};
  orv_xaml_query_semantics(button, &semantics);
  // The query hands over four separate texts, and each one is released on its own. A further text
  // field in the struct would need its own call here.
  free_text(semantics.name);
  free_text(semantics.status);
  free_text(semantics.automation_id);
  free_text(semantics.text);
  OrvXamlElementState state{};
  (void)orv_xaml_query_element(button, &state);
  orv_xaml_announce("Saved", flag(false));

  // Disclosures, popovers, toasts, inspector.
  orv_xaml_disclosure_expand(disclosure, flag(true));
  orv_xaml_disclosure_set_header(disclosure, "Less");
  orv_xaml_disclosure_measure(disclosure, -1.0, &width, &height);
  (void)orv_xaml_popover(button, container, 320.0, 200.0, ctx, on_ctx);
  orv_xaml_close_popover(container);
  orv_xaml_toast(container, "Copied");
  orv_xaml_inspector_set_open(inspector, flag(false));

  // Menus and window-level settings.
  const std::string menu = "A\t5\t-1\t0\t0\t1\tOpen\t\t-1\n";
  orv_xaml_set_context_menu(label, menu.c_str());
  orv_xaml_show_context_menu(label, menu.c_str());
  orv_xaml_set_app_menu(main_window, menu.c_str());
  orv_xaml_set_alert_badge(1, 3);
  orv_xaml_set_app_progress(2, 0.5);
  orv_xaml_set_appearance(2u);
  const std::string language = "zh-CN";
  orv_xaml_set_language(language.c_str());
  orv_xaml_set_app_icon(main_window, "/usr/share/orv/icon.png");
  orv_xaml_open_url("https://example.org/");
  orv_xaml_set_drag_region(container, flag(true));

  // Keys, focus, gestures.
  orv_xaml_set_focusable(canvas, ctx, handles_keys, captures_keyboard, on_key, on_int);
  orv_xaml_enable_focus(field, ctx, on_int);
  orv_xaml_set_tab_scope(container, flag(false));
  orv_xaml_set_modal(container, flag(true));
  orv_xaml_enable_gesture(canvas, ctx, 0, on_gesture);
  orv_xaml_set_hit_slop(button, 4.0, 4.0, 4.0, 4.0);
  orv_xaml_set_drag_axis(canvas, 1);

  // Images and the canvas.
  (void)orv_xaml_image_register(uint64_t{42}, png.data(), count_of(png));
  int32_t encoded_length = 0;
  // This buffer is released with std::free, unlike the texts, which go through free_text. Its
  // length arrives through the pointer, and freeing a null result does nothing.
  std::free(orv_xaml_encode_image(uint64_t{42}, 16, 16, &encoded_length));
  orv_xaml_image_view_set_cached(image, uint64_t{43});
  orv_xaml_image_view_set_data(image_data, png.data(), count_of(png));
  orv_xaml_image_view_set_source(image_file, "/images/rome.png");
  orv_xaml_image_view_set_recolor(image_icon, 0xFF0078D4u, flag(true));
  orv_xaml_image_view_recolor(image_icon, 0xFF202020u);
  orv_xaml_image_view_set_vector(vector, "V 16 16\n");
  // Passed with a count of 9, the number of doubles, not their 72 bytes.
  const std::vector<double> commands(9, 0.0);
  orv_xaml_canvas_update(canvas, commands.data(), count_of(commands), "");
  (void)orv_xaml_canvas_bitmap(uint64_t{44}, commands.data(), count_of(commands), nullptr, 32, 32,
                               2.0);
  // Follows the last use of key 42, which was registered and encoded above.
  orv_xaml_image_unregister(uint64_t{42});
  free_text(orv_xaml_font_families());

  // Scroll views and frames.
  const uint8_t paging = 0;
  orv_xaml_scroll_configure(scroll, ctx, 0, paging, 0.0, 1.0, 4.0, 1, 1, on_scroll);
  orv_xaml_scroll_set_content_size(scroll_content, 1000, 2000);
  orv_xaml_scroll_to(scroll, 0.0, 500.0, 0.0, 100.0, flag(true));
  orv_xaml_scroll_to_zoom(scroll, 2.0, flag(false));
  orv_xaml_scroll_to_fraction(scroll, 0.5, flag(false));
  // The request is identified by ctx alone: cancelling takes the same word and no callback.
  orv_xaml_request_frame(ctx, on_frame);
  orv_xaml_cancel_frame(ctx);

  // Drag and drop.
  orv_xaml_drag_source(canvas, drag_payload, drag_release);
  orv_xaml_drop_target(canvas, drop_accept, drop_bytes, on_element);

  // Windows and the loop.
  const OrvXamlChrome chrome{1, 2, 1, 1, 1, 1, 0.0, 0.0};
  // Content size 1040 by 860, then a least size of 480 by 360. chrome is passed by address, so it
  // must live at least until the call returns.
  OrvHostWindow* created = orv_xaml_window_new("Orv Travel", 1040, 860, 480, 360, &chrome);
  OrvWindow2* opened = orv_xaml_window_new2("Trip", 640, 480, uint64_t{2}, 0, nullptr);
  orv_xaml_window_show(main_window);
  (void)orv_xaml_post(run_posted, nullptr);
  // Needs 64 bits, since 4000000000 is above the int32_t limit. The call below posts the first
  // piece, 2147483647; a second of 1852516353 would complete the delay.
  const int64_t delay = 4000000000;  // the backend splits long delays
  (void)orv_xaml_post_delayed(static_cast<uint32_t>(delay > 2147483647 ? 2147483647 : delay),
                              run_posted, nullptr);
  orv_xaml_window_request_close(second_window);
  orv_xaml_window_raise(main_window);
  orv_xaml_window_set_title(second_window, title.c_str());
  orv_xaml_window_attention(main_window, flag(true));
  orv_xaml_window_set_private(main_window, flag(false));
  orv_xaml_window_set_appearance(second_window, -1);
  orv_xaml_window_set_behavior(main_window, 3, 1u);
  double frame[4] = {0, 0, 0, 0};
  (void)orv_xaml_window_frame(main_window, frame);
  orv_xaml_window_set_content_size(main_window, flag(true), 10.0, 20.0, flag(true), 640.0, 480.0);
  orv_xaml_window_set_limits(main_window, 320.0, 240.0, 0.0, 0.0);
  const uint8_t window_state = 2;
  orv_xaml_window_set_state(main_window, window_state);
  orv_xaml_window_set_menu(second_window, menu.c_str());
  orv_xaml_window_on_resize(main_window, on_content_size);
  orv_xaml_window_content_size(nullptr, &width, &height);
  ElementHandle* root = orv_xaml_window_root(main_window);
  ElementHandle* core_root = orv_xaml_window_core_root(second_window);
  ElementHandle* overlay = orv_xaml_window_content(main_window);
  // Asked first with null and 0 to learn the count, then again with an array of that size. The
  // count must not be negative, as the cast to size_t would turn -1 into a huge length.
  std::vector<OrvXamlMonitor> monitors(static_cast<size_t>(orv_xaml_monitors(nullptr, 0)));
  (void)orv_xaml_monitors(monitors.data(), count_of(monitors));

  // Snapshots.
  (void)orv_xaml_snapshot_window(main_window, "/run/user/1000/orv/orv-xaml-snap-1.png");
  (void)orv_xaml_snapshot_window2(second_window, "/run/user/1000/orv/orv-xaml-snap-2.png");
  double size[2] = {0, 0}, origin[2] = {0, 0};
  (void)orv_xaml_snapshot_size(main_window, size);
  (void)orv_xaml_snapshot_origin(main_window, origin);

  // Toolbar.
  orv_xaml_toolbar_insert(main_window, 0, 0, "B\torv::search\t0\t1\t\tE721\t\tSearch\t\t\t\t\t\t0\t0\n");
  // The id is the second field of the row inserted above, and the toolbar calls find their item by
  // this text, so both spellings must agree.
  orv_xaml_toolbar_remove(main_window, "orv::search");
  orv_xaml_toolbar_display(main_window, 0);
  orv_xaml_toolbar_focus(main_window, "orv::search");
  orv_xaml_toolbar_set_checked(main_window, "orv::sidebar_toggle", flag(true));
  orv_xaml_toolbar_set_enabled(main_window, "orv::search", flag(true));
  orv_xaml_toolbar_set_label(main_window, "orv::search", "Find", nullptr);
  orv_xaml_toolbar_set_menu_selection(main_window, "sort", 1);
  // Needs no split literal: R is not a hex digit, so the escape ends by itself after 1F.
  orv_xaml_toolbar_set_search_suggestions(main_window, "orv::search", "Paris\x1FRome");
  orv_xaml_toolbar_set_search_text(main_window, "orv::search", "Pa");

  // Tray, jump list.
  orv_xaml_status_item_set("sync", "Syncing", "E895", "", 0, uint64_t{9}, "");
  orv_xaml_status_item_retain("sync\n");
  orv_xaml_set_jump_list("dev.orv.travel", "Trip\ttravel://trip");

  // Dialogs and pickers.
  orv_xaml_present_dialog(ctx, "Delete?", "It cannot be undone.", "OK\x1F" "Delete", "0,2",
                          main_window);
  orv_xaml_present_prompt(ctx, "Rename", "", "Name", "Trip", "OK", "Cancel", main_window);
  orv_xaml_present_file_open(ctx, "Open", "Images|png,jpg", flag(true), main_window);
  orv_xaml_present_file_save(ctx, "Save", "trip.json", "JSON|json", main_window);
  orv_xaml_present_folder_open(ctx, "Folder", main_window);
  // Takes the same ctx as the calls that present, so the word identifies the dialog to close.
  orv_xaml_dismiss_dialog(ctx);

  // Teardown, as the backend purges views.
  for (ElementHandle* handle :
       {container, label, button, field, secure, area, toggle, checkbox, slider, progress,
        spinner, picker, combo, color, search, date, time, disclosure, divider, inspector,
        inspector_content, inspector_pane, list, tree, navlist, nav, nav_content, scroll,
        scroll_content, canvas, image, image_data, image_file, image_icon, vector, root,
        core_root, overlay}) {
    // The braced list compiles only if every item is an ElementHandle pointer, so it also checks
    // the types the constructors return. An element added above belongs in this list unless it is
    // destroyed where it is used.
    orv_xaml_destroy_element(handle);
  }
  // A window opened by orv_xaml_window_new2 is destroyed through its handle, while the main window
  // has an entry of its own that takes no argument.
  orv_xaml_window_destroy(opened);
  (void)created;
  orv_xaml_destroy_main_window();
  orv_xaml_run(main_window);
  orv_xaml_post_quit();
  (void)kNoNode;
}

}  // namespace orv_toolkit_xaml_sys::call_sites
