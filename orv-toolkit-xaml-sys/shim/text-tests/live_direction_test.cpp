// A control turned to the other direction after it showed paints exactly as
// one made in that direction, the lists and calendars it opens afterwards
// included, and turned back exactly as one made in the first.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"
#include "ignored_callbacks.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

namespace fs = std::filesystem;

// One kind of control: how the backend makes it in a direction (made right
// to left when `rtl` is 1), how it turns one that shows, and what opens
// from it.
struct Sample {
  const char* name;
  std::function<ElementHandle*(int32_t rtl)> make;
  int width, height;
  std::function<void(ElementHandle*)> open = {};
  // What the backend calls for a direction change: a label is a paragraph.
  bool paragraph = false;
  std::function<void(ElementHandle*)> release = {};
};

// The backend makes a field, an area or a label in a right-to-left layout a
// right-to-left paragraph aligned from its reading start.
ElementHandle* as_paragraph(ElementHandle* text, int32_t rtl) {
  if (rtl) orv_xaml_label_set_direction(text, 1, 0);
  return text;
}

// Any other control takes the direction as such.
ElementHandle* directed(ElementHandle* control, int32_t rtl) {
  if (rtl) orv_xaml_set_flow_direction(control, 1);
  return control;
}

void open_drop_down(ElementHandle* e) { element_of(e)->set(orv_ui::Prop::is_drop_down_open, true); }

const OrvCivilDate kDay{2026, 3, 31};

std::vector<Sample> samples() {
  return {
      {"check box", [](int32_t rtl) { return directed(orv_xaml_checkbox_new(1, 0, ignore_int), rtl); }, 60, 24},
      {"switch", [](int32_t rtl) { return directed(orv_xaml_toggle_new(1, 0, ignore_int), rtl); }, 80, 24},
      {"slider", [](int32_t rtl) { return directed(orv_xaml_slider_new(30, 0, 100, 10, 0, ignore_slide), rtl); },
       220, 32},
      {"segments",
       [](int32_t rtl) { return directed(orv_picker_xaml_new(1, "Day\nWeek\nMonth", 1, 0, ignore_int), rtl); },
       260, 34},
      {"radio buttons",
       [](int32_t rtl) { return directed(orv_picker_xaml_new(2, "Car\nTrain", 0, 9, ignore_int), rtl); }, 160, 72},
      {"drop-down list",
       [](int32_t rtl) { return directed(orv_picker_xaml_new(0, "Economy\nBusiness", 1, 0, ignore_int), rtl); },
       180, 34, open_drop_down},
      {"combo box",
       [](int32_t rtl) { return directed(orv_combo_xaml_new("Rome\nOslo", "Bergen", "City", 0, ignore_text), rtl); },
       180, 34, open_drop_down},
      {"button with an icon",
       [](int32_t rtl) {
         ElementHandle* button = orv_xaml_button_new("", 0, nullptr);
         orv_xaml_button_set_content(button, "Add", "E710", "", "", 0);
         return directed(button, rtl);
       },
       140, 34},
      {"date picker",
       [](int32_t rtl) {
         return directed(orv_datetime_xaml_date_new(0, kDay, 0, kDay, 0, kDay, 0, ignore_date), rtl);
       },
       120, 32, [](ElementHandle* e) { element_of(e)->set(orv_ui::Prop::is_calendar_open, true); }},
      {"calendar",
       [](int32_t rtl) {
         return directed(orv_datetime_xaml_date_new(1, kDay, 0, kDay, 0, kDay, 0, ignore_date), rtl);
       },
       300, 300},
      {"text field",
       [](int32_t rtl) { return as_paragraph(orv_xaml_text_field_new("Lisbon, again!", "", 0, ignore_text), rtl); },
       200, 32},
      {"password box",
       [](int32_t rtl) {
         // Made as a field and rebuilt in its place, as the backend makes it.
         ElementHandle* holder = orv_xaml_container_new();
         ElementHandle* field = orv_xaml_text_field_new("hunter2", "", 0, ignore_text);
         orv_xaml_add_child(holder, field);
         ElementHandle* secret = orv_xaml_field_set_secure(field, 1, 0, ignore_text, ignore_int);
         orv_xaml_remove_child(holder, secret);
         orv_xaml_destroy_element(field);
         orv_xaml_destroy_element(holder);
         return as_paragraph(secret, rtl);
       },
       200, 32},
      {"text area",
       [](int32_t rtl) {
         return as_paragraph(orv_textarea_xaml_new("", "Two lines,\rof notes!", 0, ignore_text), rtl);
       },
       200, 64},
      {"label", [](int32_t rtl) { return as_paragraph(orv_xaml_label_new("A trip, to Lisbon!", 0), rtl); }, 300,
       24, {}, true},
      {"navigation view",
       [](int32_t rtl) {
         ElementHandle* nav =
             orv_xaml_nav_new(0, ignore_int, ignore_size, ignore, nullptr, 0, rtl, 0, 0, "", ignore_tab);
         orv_xaml_nav_set_items(nav, "Paris\nRome", "", "E80F\nE734", "", "", "", "", "Europe\n");
         return nav;
       },
       600, 240},
      {"document tabs",
       [](int32_t rtl) {
         ElementHandle* nav =
             orv_xaml_nav_new(0, ignore_int, ignore_size, ignore, nullptr, 0, rtl, 1, 1, "Add", ignore_tab);
         orv_xaml_doc_tabs_sync(nav, "Paris\x1fRome", "p\x1fr");
         return nav;
       },
       600, 120},
      {"context menu",
       [](int32_t rtl) {
         ElementHandle* button = orv_xaml_button_new("Share", 0, nullptr);
         return directed(button, rtl);
       },
       140, 34,
       [](ElementHandle* e) {
         orv_xaml_show_context_menu(e, "A\t5\t-1\t0\t0\t1\tCopy\tE8C8\t\nS\t0\t-1\t0\t0\t1\tSend\n"
                                       "A\t6\t-1\t0\t0\t1\tMail\nE\n");
       }},
      {"disclosure",
       [](int32_t rtl) { return directed(orv_xaml_disclosure_new("Details", 0, 0, ignore_int), rtl); }, 300, 48},
      {"tree view",
       [](int32_t rtl) {
         ElementHandle* tree =
             orv_xaml_tree_new(0, 36, 16, 1, 0, ignore_expansion, ignore_selection, ignore_relayout);
         directed(tree, rtl);
         // An open branch over a closed one: both chevrons show.
         orv_xaml_tree_add_node(tree, 1, 0, 0, "Europe", 0, 0, 1);
         orv_xaml_tree_add_node(tree, 2, 1, 1, "France", 1, 0, 0);
         orv_xaml_tree_end_update(tree);
         return tree;
       },
       240, 120, {}, false, orv_xaml_tree_free},
  };
}

class LiveDirection : public TextWindowTest {
 protected:
  // The window's picture with `sample` made in direction `made`, shown, then
  // turned to `shown` when that differs, and opened when it opens.
  orv_ui::Bitmap picture(const Sample& sample, int32_t made, int32_t shown) {
    ElementHandle* control = sample.make(made);
    orv_xaml_set_geometry(control, 24, 24, sample.width, sample.height);
    orv_xaml_add_child(root, control);
    settle();
    if (shown != made) {
      if (sample.paragraph) orv_xaml_label_set_direction(control, shown, 0);
      else orv_xaml_set_flow_direction(control, shown);
      settle();
    }
    if (sample.open) {
      sample.open(control);
      settle();
    }
    const orv::testing::TempFolder folder("orv-live-direction");
    const fs::path file = folder / "shot.png";
    EXPECT_EQ(orv_xaml_snapshot_window(main, file.c_str()), 0);
    for (orv_ui::Element* popup : window().open_popups()) popup->set(orv_ui::Prop::is_open, false);
    if (sample.release) sample.release(control);
    orv_xaml_remove_child(root, control);
    orv_xaml_destroy_element(control);
    settle();
    auto bitmap = orv_ui::read_png_file(file);
    return bitmap ? *std::move(bitmap) : orv_ui::Bitmap{};
  }
};

TEST_F(LiveDirection, AControlTurnedWhileItShowsPaintsAsOneMadeThatWay) {
  orv_xaml_set_appearance(1);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const orv_ui::Bitmap ltr = picture(sample, 0, 0);
    const orv_ui::Bitmap rtl = picture(sample, 1, 1);
    ASSERT_FALSE(ltr.pixels.empty());
    EXPECT_NE(ltr.pixels, rtl.pixels) << "the sample shows its direction";
    EXPECT_TRUE(picture(sample, 0, 1).pixels == rtl.pixels) << "turned right to left";
    EXPECT_TRUE(picture(sample, 1, 0).pixels == ltr.pixels) << "turned back left to right";
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
