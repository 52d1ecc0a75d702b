// Scenes of containers, labels, buttons, images and icons, and of the input
// controls, built only through the C interface, compared with golden
// snapshots in both themes.
// ORV_UPDATE_GOLDEN=1 rewrites the golden images from the current rendering.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/ui/png.hpp"
#include "golden_compare.hpp"
#include "value_pickers.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

namespace fs = std::filesystem;

// A small picture: a red-to-blue ramp with a transparent corner.
std::vector<std::uint8_t> ramp_png() {
  orv_ui::Bitmap b = orv_ui::Bitmap::blank(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = b.pixel(x, y);
      // Skipped pixels keep what blank() gave them. Row 0 skips x from 0 to 11 and row 11 only x =
      // 0, so the corner is a triangle of 78 pixels.
      if (x + y < 12) continue;
      // With x and y at most 31 no channel wraps: this byte runs from 0 to 248, the next from 0 to
      // 124, and the third falls from 255 to 7.
      p[0] = std::uint8_t(x * 8);
      p[1] = std::uint8_t(y * 4);
      p[2] = std::uint8_t(255 - x * 8);
      p[3] = 255;
    }
  return *orv_ui::encode_png(b);
}

// Each build method adds its controls to the shared root through place() and ends with settle(),
// so a test sets the theme, builds one scene and compares at once. Every handle made on the way
// must end up in `placed`, which is what destroys it.
class ControlsSnapshot : public TextWindowTest {
 protected:
  void build_scene() {
    ElementHandle* card = place(orv_xaml_container_new(), 24, 24, 180, 110);
    orv_xaml_container_set_surface(card, 16, 15, 0);  // a clip would cut the shadow off too
    orv_xaml_container_set_shadow(card, 0x80000000, 10, 0, 6);
    const double positions[] = {0, 1};
    const uint32_t radial[] = {0xFFFFD27A, 0xFFE0457B};
    // The count must match the length of both arrays, whose entries pair up by index.
    orv_xaml_container_set_radial_gradient(card, 0.3, 0.3, 0.9, positions, radial, 2);
    orv_xaml_container_set_border(card, 0x40000000, 1);

    ElementHandle* dial = place(orv_xaml_container_new(), 240, 24, 110, 110);
    // 55 is half of the 110 side, so the square is rounded into a disc. It has no shadow to lose,
    // so it can be clipped where the card is not.
    orv_xaml_container_set_surface(dial, 55, 15, 1);
    const double stops[] = {0, 0.33, 0.66, 1};
    // The first and last colours are equal, so the sweep closes without a seam where position 1
    // meets position 0.
    const uint32_t conic[] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF, 0xFFFF0000};
    orv_xaml_container_set_conic_gradient(dial, 0.5, 0.5, -90, stops, conic, 4);

    ElementHandle* label = place(orv_xaml_label_new("", 1), 24, 160, 420, 48);
    // The runs below are appended one by one, so the label is emptied of runs first.
    orv_xaml_label_runs_clear(label, 1);
    orv_xaml_label_runs_add(label, "Bold ", 0x001, 0, 0, 0, nullptr);
    orv_xaml_label_runs_add(label, "italic ", 0x002, 0, 0, 0, nullptr);
    orv_xaml_label_runs_add(label, "red ", 0x010, 0xFFD02020, 0, 0, nullptr);
    orv_xaml_label_runs_add(label, "marked", 0x020, 0, 0xFFFFE066, 0, nullptr);
    orv_xaml_label_runs_add(label, " and a ", 0, 0, 0, 1300, nullptr);
    // 0x050 is 0x040 together with 0x010, the bit the red run sets to use its own text colour, so
    // the link passes a colour as well as a target.
    orv_xaml_label_runs_add(label, "link", 0x050, 0xFF0067C0, 0, 0, "https://example.com");

    const char* glyphs[] = {"E710", "E74D", "E70F", "E72C", "E721", "E713"};
    for (int kind = 0; kind < 6; ++kind) {
      // Buttons are 96 wide at steps of 104, which leaves gaps of 8; the last starts at 544 and
      // ends at 640.
      ElementHandle* button = place(orv_xaml_button_new("", 0, nullptr), 24 + kind * 104, 224, 96, 34);
      // All kinds get the same two colours, so any difference between the buttons comes from the
      // kind.
      orv_xaml_button_set_style(button, kind, 0xFF2E7D32, 0xFFFFFFFF);
      orv_xaml_button_set_content(button, ("Kind " + std::to_string(kind)).c_str(), glyphs[kind], "", "", 0);
    }

    std::vector<std::uint8_t> png = ramp_png();
    place(orv_xaml_image_new_data(png.data(), int32_t(png.size()), 0), 24, 290, 64, 64);
    // Made from the same bytes as the image beside it, so the two differ only by the recolouring.
    ElementHandle* tinted = place(orv_xaml_image_new_data(png.data(), int32_t(png.size()), 0), 104, 290, 64, 64);
    orv_xaml_image_view_set_recolor(tinted, 0xFF1E88E5, 1);
    // One line gives the 24 x 24 drawing area, then each path has a line with its paint, a tab and
    // its outline. Both squares of the first path wind the same way, so the inner one is a hole
    // only under an even-odd fill; a nonzero fill would cover it.
    place(orv_xaml_vector_icon_new("V 24 24\n"
                                   "P #FF000000 1 none 0\tM 2 2 L 22 2 L 22 22 L 2 22 Z M 8 8 L 16 8 L 16 16 L 8 16 Z\n"
                                   "P none 0 #C0FF0000 2 Round Round\tM 4 20 C 8 4, 16 4, 20 20",
                                   0, 0, 0),
          184, 290, 64, 64);
    settle();
  }

  // Fields, toggles, ranges, pickers and disclosures.
  void build_input_scene() {
    place(orv_xaml_text_field_new("Lisbon", "City", 0, ignore_text), 24, 24, 200, 32);
    place(orv_xaml_text_field_new("", "Search trips", 0, ignore_text), 24, 64, 200, 32);
    ElementHandle* secret = place(orv_xaml_text_field_new("hunter2", "", 0, ignore_text), 24, 104, 200, 32);
    // This call returns a handle of its own, which does not pass through place() and so has to be
    // recorded here to be destroyed.
    placed.push_back(orv_xaml_field_set_secure(secret, 1, 0, ignore_text, ignore_int));
    // The text area takes its placeholder first and its text second, the reverse of the text
    // field. A carriage return separates the lines.
    place(orv_textarea_xaml_new("Notes", "Two lines\rof notes", 0, ignore_text), 24, 144, 200, 64);

    place(orv_xaml_toggle_new(1, 0, ignore_int), 260, 24, 44, 24);
    place(orv_xaml_toggle_new(0, 0, ignore_int), 320, 24, 44, 24);
    place(orv_xaml_checkbox_new(1, 0, ignore_int), 380, 24, 24, 24);
    place(orv_xaml_checkbox_new(0, 0, ignore_int), 420, 24, 24, 24);
    ElementHandle* unset = place(orv_xaml_checkbox_new(0, 0, ignore_int), 460, 24, 24, 24);
    // The constructor is given 0 or 1 for the state; an empty value on the property itself gives
    // the third state, neither checked nor unchecked.
    element_of(unset)->set(orv_ui::Prop::is_checked, orv_ui::Value{});
    place(orv_xaml_slider_new(30, 0, 100, 10, 0, ignore_slide), 260, 64, 220, 32);
    place(orv_xaml_progress_new(1, 650), 260, 110, 220, 4);
    place(orv_xaml_progress_new(0, 0), 260, 130, 32, 32);
    place(orv_xaml_divider_new(0), 260, 176, 220, 1);

    // The first argument picks the form: 1 is a row of segments, 2 a group of radio circles and 0
    // a drop-down list. Options are separated by newlines, and the number after them is the index
    // of the selected one, here "Week".
    place(orv_picker_xaml_new(1, "Day\nWeek\nMonth", 1, 0, ignore_int), 24, 230, 260, 34);
    place(orv_picker_xaml_new(2, "Car\nTrain", 0, 9, ignore_int), 24, 276, 160, 72);
    place(orv_picker_xaml_new(0, "Economy\nBusiness", 1, 0, ignore_int), 300, 230, 180, 34);
    place(orv_colorpicker_xaml_new(0.2, 0.5, 0.9, 1, 0, "Colour", 0, ignore_color), 300, 276, 100, 30);
    ElementHandle* more = place(orv_xaml_disclosure_new("Details", 1, 0, ignore_int), 500, 24, 200, 120);
    ElementHandle* body = orv_xaml_label_new("Hidden until opened", 1);
    // The label belongs inside the disclosure, not under the root, so place() is not used and its
    // handle is recorded by hand.
    orv_xaml_add_child(more, body);
    placed.push_back(body);
    settle();
  }
  // What opens over the rest: a drop-down picker's list, a search field's
  // suggestions, a date picker's month, beside an inline month and an
  // editable combo box showing its text.
  void build_overlay_scene() {
    ElementHandle* trip = place(orv_picker_xaml_new(0, "Economy\nBusiness\nFirst", 1, 0, ignore_int), 24, 24, 180, 34);
    ElementHandle* search = place(orv_search_xaml_new("Search", "Pa", 0, ignore_text), 230, 24, 200, 32);
    // Suggestions are separated by 0x1F, not by newlines as picker options are. A hex escape
    // swallows every hex digit after it, so a suggestion starting with a letter from A to F would
    // need the literal split after the escape.
    search_set_suggestions(search, "Paris\x1fPalermo\x1fPamplona");
    // The text is not one of the two options, so the box has to show what it was given and not a
    // list entry.
    place(orv_combo_xaml_new("Rome\nOslo", "Bergen", "City", 0, ignore_text), 24, 200, 180, 34);
    // A fixed day keeps the month in the picture the same whenever the test runs.
    const OrvCivilDate day{2026, 3, 31};
    ElementHandle* picker = place(orv_datetime_xaml_date_new(0, day, 0, day, 0, day, 0, ignore_date), 460, 24, 120, 32);
    place(orv_datetime_xaml_date_new(1, day, 0, day, 0, day, 0, ignore_date), 24, 260, 300, 300);
    // The controls are settled in their places before anything opens from them, and settled again
    // afterwards so that the picture includes the open lists.
    settle();
    element_of(trip)->set(orv_ui::Prop::is_drop_down_open, true);
    element_of(search)->set(orv_ui::Prop::is_suggestion_list_open, true);
    element_of(picker)->set(orv_ui::Prop::is_calendar_open, true);
    settle();
  }
  // The input controls as a right-to-left layout makes them, in Arabic: a
  // field and an area read from the right, check boxes and radio circles
  // lead on the right, an icon leads its button's title, segments run from
  // the right, and an open list's rows are right-aligned.
  void build_right_to_left_scene() {
    auto mirrored = [&](ElementHandle* control, int x, int y, int w, int h) {
      place(control, x, y, w, h);
      orv_xaml_set_flow_direction(control, 1);
      return control;
    };
    // Text fields get their direction through the paragraph setting, not the flow direction that
    // mirrored() sets.
    auto paragraph = [&](ElementHandle* field, int x, int y, int w, int h) {
      place(field, x, y, w, h);
      orv_xaml_label_set_direction(field, 1, 0);
      return field;
    };
    // Apart from the drop-down at the left, every control here ends at x = 460, such as 260 + 200
    // or 400 + 60, so they share one right edge.
    paragraph(orv_xaml_text_field_new("\u0644\u0634\u0628\u0648\u0646\u0629", "", 0, ignore_text), 260, 24, 200, 32);
    paragraph(orv_textarea_xaml_new("", "\u0633\u0637\u0631\u0627\u0646\r\u0645\u0646 \u0627\u0644\u0645\u0644\u0627\u062d\u0638\u0627\u062a", 0, ignore_text),
              260, 64, 200, 64);
    // The box is 60 wide where the left-to-right scene uses 24, which leaves room to see the side
    // the check mark's square leads on.
    mirrored(orv_xaml_checkbox_new(1, 0, ignore_int), 400, 140, 60, 24);
    mirrored(orv_xaml_checkbox_new(0, 0, ignore_int), 400, 172, 60, 24);
    mirrored(orv_picker_xaml_new(2, "\u0633\u064a\u0627\u0631\u0629\n\u0642\u0637\u0627\u0631", 0, 9, ignore_int), 300, 204, 160, 72);
    ElementHandle* add = mirrored(orv_xaml_button_new("", 0, nullptr), 320, 290, 140, 34);
    orv_xaml_button_set_content(add, "\u0625\u0636\u0627\u0641\u0629", "E710", "", "", 0);
    mirrored(orv_picker_xaml_new(1, "\u064a\u0648\u0645\n\u0623\u0633\u0628\u0648\u0639\n\u0634\u0647\u0631", 1, 0, ignore_int), 200, 340, 260, 34);
    ElementHandle* trip = mirrored(orv_picker_xaml_new(0, "\u0633\u064a\u0627\u062d\u064a\u0629\n\u0623\u0639\u0645\u0627\u0644", 1, 0, ignore_int), 24, 24, 180, 34);
    settle();
    element_of(trip)->set(orv_ui::Prop::is_drop_down_open, true);
    settle();
  }
  // The scenes receive no input, so the callbacks do nothing. There is one for each signature,
  // static so that it converts to a plain function pointer.
  static void ignore_date(uint64_t, int32_t, int32_t, int32_t) {}
  static void ignore_text(uint64_t, const char*) {}
  static void ignore_int(uint64_t, int32_t) {}
  static void ignore_slide(uint64_t, double, int32_t) {}
  static void ignore_color(uint64_t, double, double, double, double) {}

  // Returns the handle it was given, so a constructor call can be nested in it. Passing the same
  // element twice would record it twice and destroy it twice.
  ElementHandle* place(ElementHandle* element, int x, int y, int w, int h) {
    orv_xaml_set_geometry(element, x, y, w, h);
    orv_xaml_add_child(root, element);
    placed.push_back(element);
    return element;
  }

  void compare_with(const char* name) { expect_matches_golden(main, name); }

  void TearDown() override {
    // The elements go before the base class takes down what they were placed in. They go in the
    // order recorded, so a disclosure goes before the label inside it.
    for (ElementHandle* h : placed) orv_xaml_destroy_element(h);
    TextWindowTest::TearDown();
  }

  std::vector<ElementHandle*> placed;
};

TEST_F(ControlsSnapshot, LightThemeMatchesTheGoldenImage) {
  // The theme is set before the scene is built: 1 is light and 2 is dark.
  orv_xaml_set_appearance(1);
  build_scene();
  compare_with("controls_light.png");
}

TEST_F(ControlsSnapshot, DarkThemeMatchesTheGoldenImage) {
  orv_xaml_set_appearance(2);
  build_scene();
  compare_with("controls_dark.png");
}

TEST_F(ControlsSnapshot, InputControlsMatchTheGoldenImagesInBothThemes) {
  for (uint32_t mode : {1u, 2u}) {
    orv_xaml_set_appearance(mode);
    build_input_scene();
    compare_with(mode == 1 ? "inputs_light.png" : "inputs_dark.png");
    for (ElementHandle* h : placed) orv_xaml_destroy_element(h);
    // The handles just destroyed must leave the list, or the next round and TearDown() would
    // destroy them again. After the last round TearDown() finds it empty.
    placed.clear();
  }
}

TEST_F(ControlsSnapshot, OpenListsAndCalendarsMatchTheGoldenImagesInBothThemes) {
  for (uint32_t mode : {1u, 2u}) {
    orv_xaml_set_appearance(mode);
    build_overlay_scene();
    compare_with(mode == 1 ? "overlays_light.png" : "overlays_dark.png");
    // The lists and the calendar are still open here; the second theme starts from newly made,
    // closed controls.
    for (ElementHandle* h : placed) orv_xaml_destroy_element(h);
    placed.clear();
  }
}

TEST_F(ControlsSnapshot, RightToLeftInputControlsMatchTheGoldenImage) {
  orv_xaml_set_appearance(1);
  build_right_to_left_scene();
  compare_with("inputs_rtl.png");
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
