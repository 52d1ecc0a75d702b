// The accessibility description written and read back, element states and
// announcements.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "orv/ui/automation.hpp"
#include "orv/ui/test_control.hpp"
#include "ignored_callbacks.hpp"
#include "records.hpp"
#include "semantics.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

// A semantics record that frees its texts with free, as callers must.
struct Read : OrvXamlSemantics {
  // The query runs once, so a Read is a snapshot: after each change to an element the tests build
  // a new one.
  explicit Read(ElementHandle* h) { orv_xaml_query_semantics(h, this); }
  // The query may leave a text null, as it does the automation id of an unnamed element; free does
  // nothing with null, so no check is needed.
  ~Read() {
    std::free(name);
    std::free(status);
    std::free(automation_id);
    std::free(text);
  }
  // Two copies would hold the same four pointers and free each of them twice.
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;
};

// Keeps a missing text apart from an empty one in comparisons, and avoids building a std::string
// from null, which is undefined.
std::string or_null(const char* text) { return text ? text : "(null)"; }

class Semantics : public TextWindowTest {
 protected:
  // Geometry and parent are set before settle, so the layout is done when a test reads bounds. The
  // size is fixed at 100 by 30; only the place and the parent vary.
  ElementHandle* shown(ElementHandle* h, ElementHandle* parent, int x = 10, int y = 20) {
    orv_xaml_set_geometry(h, x, y, 100, 30);
    orv_xaml_add_child(parent, h);
    settle();
    return keep(h);
  }
};

TEST_F(Semantics, RolesAndHeadingsReadBackAsWritten) {
  struct Case {
    uint32_t role;
    int32_t level;
    int32_t role_read, level_read;
  };
  // Each row is role and level as written, then as read back. Roles 11 and 13 read as 0. Role 5 is
  // the heading: its level 0 reads as 1 and its level 12 as 9, while the other roles read level 0.
  const Case cases[] = {{1, 0, 1, 0}, {2, 0, 2, 0}, {4, 0, 4, 0}, {10, 0, 10, 0}, {11, 0, 0, 0},
                        {13, 0, 0, 0}, {5, 0, 5, 1}, {5, 12, 5, 9}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    // The label is never placed in the window: role, level and name read back without that.
    ElementHandle* label = keep(orv_xaml_label_new("Trips", 0));
    orv_xaml_semantics(label, "Trips", "", "", c.role, c.level, 0);
    Read r(label);
    EXPECT_EQ(r.role, c.role_read) << c.role;
    EXPECT_EQ(r.heading_level, c.level_read) << c.role;
    EXPECT_EQ(or_null(r.name), "Trips");
  }
  // A heading level wins over the control type.
  ElementHandle* heading = keep(orv_xaml_label_new("Title", 0));
  // The first call leaves the element described as role 1, so the read below shows that the second
  // description replaces it rather than adding to it.
  orv_xaml_semantics(heading, "", "", "", 1, 0, 0);
  orv_xaml_semantics(heading, "", "", "", 5, 2, 0);
  Read r(heading);
  EXPECT_EQ(r.role, 5);
  EXPECT_EQ(r.heading_level, 2);
}

TEST_F(Semantics, AnUndescribedElementReadsItsStateOnly) {
  ElementHandle* button = shown(orv_xaml_button_new("Save", 1, [](uint64_t) {}), root);
  Read r(button);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.role, 0);
  EXPECT_EQ(or_null(r.name), "Save") << "the peer names a button by its content";
  EXPECT_EQ(r.automation_id, nullptr);
  EXPECT_EQ(or_null(r.text), "Save");
  // -1 means there is no toggle state at all, which is not the 0 of a toggle that is off.
  EXPECT_EQ(r.checked, -1);
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(r.visible, 1);
  // The coordinates are worth comparing only when there are bounds, so the test stops here without
  // them. The numbers are shown's default place and its fixed width.
  ASSERT_EQ(r.has_bounds, 1);
  EXPECT_DOUBLE_EQ(r.x, 10);
  EXPECT_DOUBLE_EQ(r.y, 20);
  EXPECT_DOUBLE_EQ(r.width, 100);
  // Two different names: this one becomes the automation id, while the first text of the semantics
  // call becomes the accessible name and replaces the one taken from the content.
  orv_xaml_set_name(button, "save");
  orv_xaml_semantics(button, "Save trip", "Saves", "unsaved", 1, 0, 0);
  Read named(button);
  EXPECT_EQ(or_null(named.automation_id), "save");
  EXPECT_EQ(or_null(named.status), "unsaved");
  EXPECT_EQ(or_null(named.name), "Save trip");
}

TEST_F(Semantics, ValuesAndToggleStates) {
  // The bar takes its value in thousandths: 250 reads back as 0.25.
  ElementHandle* bar = keep(orv_xaml_progress_new(1, 250));
  Read progress(bar);
  EXPECT_EQ(progress.has_value, 1);
  EXPECT_DOUBLE_EQ(progress.value, 0.25);
  element_of(bar)->set(Prop::is_indeterminate, true);
  EXPECT_EQ(Read(bar).has_value, 0);
  // The bar is made determinate again first, so that the maximum of 100 is the only reason left
  // for it to report no value.
  element_of(bar)->set(Prop::is_indeterminate, false);
  element_of(bar)->set(Prop::maximum, 100.0);
  EXPECT_EQ(Read(bar).has_value, 0);

  // A slider answers the value itself, 30 on its scale of 0 to 100, and not a fraction as the bar
  // does.
  ElementHandle* slider = keep(orv_xaml_slider_new(30, 0, 100, 1, 1, [](uint64_t, double, int32_t) {}));
  EXPECT_DOUBLE_EQ(Read(slider).value, 30);

  ElementHandle* box = keep(orv_xaml_checkbox_new(1, 1, ignore_int));
  EXPECT_EQ(Read(box).checked, 1);
  // An empty Value is the box's third state, neither checked nor unchecked, and reads as -1.
  element_of(box)->set(Prop::is_checked, orv_ui::Value{});
  EXPECT_EQ(Read(box).checked, -1);
  ElementHandle* toggle = keep(orv_xaml_toggle_new(0, 1, ignore_int));
  EXPECT_EQ(Read(toggle).checked, 0);
  ElementHandle* selectable = keep(orv_xaml_button_new("Map", 1, [](uint64_t) {}));
  // A plain button reads -1; being given a selected state is what makes this one read as a toggle.
  orv_xaml_button_set_selected(selectable, 1);
  EXPECT_EQ(Read(selectable).checked, 1);
}

// A shortened label is named by its full text unless it was named
// explicitly; "" hands the naming back.
TEST_F(Semantics, AShortenedLabelKeepsAnExplicitName) {
  ElementHandle* label = keep(orv_xaml_label_new("Departures", 0));
  orv_xaml_label_set_text_named(label, "Depar…", "Departures");
  EXPECT_EQ(or_null(Read(label).name), "Departures");
  // The label's name is now explicit, so the next shortening changes what it shows but not how it
  // is named.
  orv_xaml_semantics(label, "Departures board", "", "", 0, 0, 0);
  orv_xaml_label_set_text_named(label, "Dep…", "Departures");
  EXPECT_EQ(or_null(Read(label).name), "Departures board");
  orv_xaml_semantics(label, "", "", "", 0, 0, 0);
  orv_xaml_label_set_text_named(label, "Arr…", "Arrivals");
  EXPECT_EQ(or_null(Read(label).name), "Arrivals");
}

// Collapsed reads hidden (0), so an automation client can tell it from an
// element that is in no window (-1).
TEST_F(Semantics, CollapsedOrDetachedElementsHaveNoBounds) {
  ElementHandle* panel = shown(orv_xaml_container_new(), root);
  // The label itself is never collapsed while its panel is: the 0 read below comes from the
  // parent.
  ElementHandle* inside = shown(orv_xaml_label_new("x", 0), panel);
  EXPECT_EQ(Read(inside).visible, 1);
  orv_xaml_set_visible(panel, 0);
  Read hidden(inside);
  EXPECT_EQ(hidden.visible, 0);
  EXPECT_EQ(hidden.has_bounds, 0);
  // The panel is shown again first, so the next 0 can only come from the label's own collapse.
  orv_xaml_set_visible(panel, 1);
  orv_xaml_set_visible(inside, 0);
  EXPECT_EQ(Read(inside).visible, 0) << "collapsed itself";
  ElementHandle* loose = keep(orv_xaml_label_new("y", 0));
  Read detached(loose);
  EXPECT_EQ(detached.visible, -1);
  EXPECT_EQ(detached.has_bounds, 0);
  OrvXamlSemantics untouched;
  // A null element is answered with valid 0 and enabled -1, so a caller can tell "no element" from
  // a disabled one.
  orv_xaml_query_semantics(nullptr, &untouched);
  EXPECT_EQ(untouched.valid, 0);
  EXPECT_EQ(untouched.enabled, -1);
  orv_xaml_query_semantics(loose, nullptr);  // does nothing
}

// What a closed disclosure holds, a closed inspector's pane and a closed
// popover's content are shown nowhere, as a collapsed container's children:
// they read hidden with no bounds until they open.
TEST_F(Semantics, AClosedContainersContentReadsHidden) {
  for (const bool inspector : {false, true}) {
    SCOPED_TRACE(inspector ? "an inspector's pane" : "a disclosure");
    // The container, closed, and what holds the content it hides.
    ElementHandle *container = nullptr, *holder = nullptr;
    if (inspector) {
      ElementHandle* content = nullptr;
      // The inspector hands out two more handles besides its own, the content and the pane; the
      // label under test goes into the pane.
      container = shown(orv_xaml_inspector_new(1, 80, 0, 1, ignore_size, &content, &holder), root);
      keep(content);
      keep(holder);
    } else {
      // A disclosure has no separate handle for what it hides: children added to it become its
      // content.
      container = holder = shown(orv_xaml_disclosure_new("More", 0, 1, ignore_int), root);
    }
    ElementHandle* inside = shown(orv_xaml_label_new("x", 0), holder, 0, 0);
    // The number is both the state to set and the answer expected. The second 0 shows that closing
    // hides content which has already been on show, not just content that never was.
    for (const int32_t open : {0, 1, 0}) {
      SCOPED_TRACE(open);
      if (inspector) orv_xaml_inspector_set_open(container, open);
      else orv_xaml_disclosure_expand(container, open);
      settle();
      Read r(inside);
      EXPECT_EQ(r.visible, open);
      EXPECT_EQ(r.has_bounds, open);
    }
  }
  // A popover the user dismissed keeps its content in its closed popup.
  ElementHandle* anchor = shown(orv_xaml_button_new("Open", 1, ignore), root);
  // The content gets no parent here; the popover takes it in.
  ElementHandle* content = keep(orv_xaml_label_new("y", 0));
  ASSERT_EQ(orv_xaml_popover(anchor, content, 200, 100, 7, ignore), 1);
  settle();
  EXPECT_EQ(Read(content).visible, 1);
  // A click away from the popover closes it as a user would, without a call to any popover entry.
  orv_ui::test_control::click_at(window(), {600, 600});
  settle();
  // The content must still have a parent: with none it would count as detached and read -1, and
  // the 0 below would say nothing about a closed popup.
  ASSERT_NE(element_of(content)->parent(), nullptr);
  Read dismissed(content);
  EXPECT_EQ(dismissed.visible, 0);
  EXPECT_EQ(dismissed.has_bounds, 0);
}

TEST_F(Semantics, PickersReadTheirSelectedOption) {
  // The first argument picks the style, 1 for segments and 0 for the drop-down below. Options are
  // separated by line feeds and selected by an index from 0, so 1 is "Week".
  ElementHandle* segmented = keep(orv_picker_xaml_new(1, "Day\nWeek", 1, 1, ignore_int));
  Read seg(segmented);
  EXPECT_EQ(or_null(seg.text), "Week");
  EXPECT_EQ(seg.enabled, 1);
  // The picker's own element is left enabled; disabling its first child is enough for the picker
  // to read disabled.
  element_of(segmented)->children()[0]->set(Prop::is_enabled, false);
  EXPECT_EQ(Read(segmented).enabled, 0);
  ElementHandle* drop = keep(orv_picker_xaml_new(0, "Car\nTrain", 0, 1, ignore_int));
  EXPECT_EQ(or_null(Read(drop).text), "Car");
}

TEST_F(Semantics, ElementStateGroups) {
  ElementHandle* box = shown(orv_xaml_container_new(), root, 30, 40);
  orv_xaml_container_set_background(box, 0xFF336699);
  element_of(box)->set(Prop::opacity, 0.5);
  OrvXamlElementState state{};
  // The answer is a set of bits, one for each group of fields that was filled; with a place, an
  // opacity and a background all four are set, 15 in all. The colour is ARGB, so 0xFF336699 gives
  // red 0x33 / 255 = 0.2 and alpha 1.
  EXPECT_EQ(orv_xaml_query_element(box, &state), 1 | 2 | 4 | 8);
  EXPECT_DOUBLE_EQ(state.opacity, 0.5);
  EXPECT_DOUBLE_EQ(state.x, 30);
  EXPECT_DOUBLE_EQ(state.y, 40);
  EXPECT_DOUBLE_EQ(state.width, 100);
  EXPECT_DOUBLE_EQ(state.red, 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(state.alpha, 1);
}

// The translation is the element's transform's: what the transform entry
// set, and mid-animation what shows. Without a transform the caller's
// zeroed fields stay as they were.
TEST_F(Semantics, TheTranslationIsReadFromTheElementsTransform) {
  ElementHandle* plain = shown(orv_xaml_container_new(), root);
  OrvXamlElementState untouched{};
  // -1 is a value the query would not write by itself, so it shows whether the fields were
  // touched. Bit 2 is set even so: it does not tell a caller that a translation was read, which is
  // why the fields must be zeroed beforehand.
  untouched.translate_x = untouched.translate_y = -1;
  EXPECT_EQ(orv_xaml_query_element(plain, &untouched) & 2, 2);
  EXPECT_DOUBLE_EQ(untouched.translate_x, -1);
  EXPECT_DOUBLE_EQ(untouched.translate_y, -1);

  ElementHandle* moved = shown(orv_xaml_container_new(), root, 30, 40);
  // The last three numbers change the element's look as well, but must not leak into the
  // translation read back.
  orv_xaml_set_transform(moved, 12, -7, 2, 2, 45, nullptr);
  OrvXamlElementState state{};
  EXPECT_EQ(orv_xaml_query_element(moved, &state) & 2, 2);
  EXPECT_DOUBLE_EQ(state.translate_x, 12);
  EXPECT_DOUBLE_EQ(state.translate_y, -7);
  // The frame stays the element's own place, without the transform.
  EXPECT_DOUBLE_EQ(state.x, 30);
  EXPECT_DOUBLE_EQ(state.y, 40);

  const double linear[] = {0, 1};
  // Two samples, 0 and 1, make a straight line over 1000 ms. Halfway from 12 to 112 is 62, and
  // from -7 to 93 is 43. The slide covers 0.1 per ms, so the tolerance of 1 allows for 10 ms.
  const OrvAnim slide{0, 1000, 0, 0, 2, 0, linear};
  orv_xaml_set_transform(moved, 112, 93, 1, 1, 0, &slide);
  settle(501);  // the frame past half the slide
  OrvXamlElementState sliding{};
  orv_xaml_query_element(moved, &sliding);
  EXPECT_NEAR(sliding.translate_x, 62, 1);
  EXPECT_NEAR(sliding.translate_y, 43, 1);
}

TEST_F(Semantics, AControlInsideADisabledControlReadsDisabled) {
  ElementHandle* disclosure = shown(orv_xaml_disclosure_new("More", 1, 0, ignore_int), root);
  ElementHandle* button = keep(orv_xaml_button_new("Save", 1, [](uint64_t) {}));
  orv_xaml_add_child(disclosure, button);
  settle();
  EXPECT_EQ(Read(button).enabled, 1);
  // Only the disclosure is switched. The button reads disabled through its parent and enabled
  // again afterwards, so its own state was never overwritten.
  orv_xaml_set_enabled(disclosure, 0);
  EXPECT_EQ(Read(disclosure).enabled, 0);
  EXPECT_EQ(Read(button).enabled, 0);
  orv_xaml_set_enabled(disclosure, 1);
  EXPECT_EQ(Read(button).enabled, 1);
}

TEST_F(Semantics, AnAssertiveAnnouncementInterruptsTheQueue) {
  shown(orv_xaml_label_new("Trips", 0), root);
  orv_xaml_announce("Saved", 0);
  orv_xaml_announce("Synced", 0);
  orv_xaml_announce("", 1);  // nothing to say
  ASSERT_EQ(announcements().size(), 2u);
  // The assertive announcement takes the place of the two polite ones that were waiting, which
  // leaves a queue of one.
  orv_xaml_announce("Offline", 1);
  ASSERT_EQ(announcements().size(), 1u);
  EXPECT_EQ(announcements()[0].text, "Offline");
  EXPECT_TRUE(announcements()[0].assertive);
  EXPECT_EQ(announcements()[0].activity_id, "orv-announce");
}

// Nothing here speaks the polite queue, so a long run of announcements
// (a toast each time a trip is saved) keeps only the latest ones.
TEST_F(Semantics, ThePoliteQueueKeepsOnlyTheLatestAnnouncements) {
  shown(orv_xaml_label_new("Trips", 0), root);
  for (int i = 0; i < 1000; ++i) orv_xaml_announce(("Saved " + std::to_string(i)).c_str(), 0);
  ASSERT_EQ(announcements().size(), kQueuedAnnouncements);
  // Texts are numbered 0 to 999 and the oldest are dropped first, so with a limit of N the front
  // is number 1000 - N.
  EXPECT_EQ(announcements().front().text, "Saved " + std::to_string(1000 - kQueuedAnnouncements));
  EXPECT_EQ(announcements().back().text, "Saved 999");
  orv_xaml_announce("Offline", 1);
  EXPECT_EQ(announcements().size(), 1u);
}

// Texts that are not UTF-8 reach the platform as it converts them: each
// stray byte is one replacement character in what it shows and in what the
// automation reads back, valid text passes as given.
TEST_F(Semantics, TextThatIsNotUtf8ReadsBackAsReplacementCharacters) {
  struct Case {
    const char* what;
    std::string given, held;
  };
  // The count goes by bytes, not by sequences: the truncated E2 82 gives two replacement
  // characters. Some literals are split because a hex escape runs on as long as hex digits follow,
  // and \xAF would swallow the "b".
  const std::vector<Case> cases = {
      {"lone continuation byte", "Ky\x80oto", "Ky\uFFFDoto"},
      {"truncated sequence", "Nice \xE2\x82", "Nice \uFFFD\uFFFD"},
      {"overlong slash", "a\xC0\xAF" "b", "a\uFFFD\uFFFD" "b"},
      {"surrogate", "x\xED\xA0\x80", "x\uFFFD\uFFFD\uFFFD"},
      {"byte above F4", "\xF5\x80" "z", "\uFFFD\uFFFD" "z"},
      {"map beside a stray byte", "\xF0\x9F\x97\xBA\xFF", "\U0001F5FA\uFFFD"},
      {"valid text", "T\xC5\x8Dky\xC5\x8D \U0001F5FA", "T\xC5\x8Dky\xC5\x8D \U0001F5FA"},
  };
  ElementHandle* list = keep(orv_xaml_navlist_new(0, ignore_int));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ElementHandle* label = shown(orv_xaml_label_new(c.given.c_str(), 0), root);
    {
      Read r(label);
      EXPECT_EQ(or_null(r.text), c.held) << "a label's text";
      // The returned text belongs to the caller, who releases it with free.
      char* text = orv_xaml_label_text(label);
      EXPECT_EQ(std::string(text), c.held);
      std::free(text);
    }
    // Text made of runs is stored another way than plain text, so it is checked separately,
    // through the same reading entry.
    orv_xaml_label_runs_clear(label, 0);
    orv_xaml_label_runs_add(label, c.given.c_str(), 0, 0, 0, 1000, nullptr);
    char* runs = orv_xaml_label_text(label);
    EXPECT_EQ(std::string(runs), c.held) << "a label of runs";
    std::free(runs);

    ElementHandle* button = shown(orv_xaml_button_new(c.given.c_str(), 0, [](uint64_t) {}), root, 10, 60);
    orv_xaml_set_name(button, c.given.c_str());
    {
      // Read before the button is described, while its name still comes from its content.
      Read r(button);
      EXPECT_EQ(or_null(r.name), c.held) << "a button named by its content";
      EXPECT_EQ(or_null(r.text), c.held);
      EXPECT_EQ(or_null(r.automation_id), c.held);
    }
    orv_xaml_semantics(button, c.given.c_str(), c.given.c_str(), c.given.c_str(), 1, 0, 0);
    {
      Read r(button);
      EXPECT_EQ(or_null(r.name), c.held) << "an accessible name";
      EXPECT_EQ(or_null(r.status), c.held) << "an accessible value";
    }

    orv_xaml_window_set_title(main, c.given.c_str());
    EXPECT_EQ(window().title(), c.held) << "a window title";

    // The bad text is the second row, after a valid one. No case contains a line feed, so there
    // are two rows each time.
    orv_xaml_navlist_set_items(list, ("Paris\n" + c.given).c_str(), nullptr);
    ASSERT_EQ(element_of(list)->children().size(), 2u);
    // The row's element was made by the list, so the test wraps it in a handle of its own on the
    // stack; the Ref holds the element while that handle lives, and the handle must not go to
    // keep.
    ElementHandle row{orv_ui::Ref<Element>(element_of(list)->children()[1]), 0};
    EXPECT_EQ(orv_ui::automation_peer(*row.element).name, c.held) << "a list row";
    Read r(&row);
    EXPECT_EQ(or_null(r.name), c.held) << "a list row";

    // Assertive, so that it replaces the announcement of the case before; polite ones would pile
    // up and the count of one would fail from the second case on.
    orv_xaml_announce(c.given.c_str(), 1);
    ASSERT_EQ(announcements().size(), 1u);
    EXPECT_EQ(announcements()[0].text, c.held) << "an announcement";
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
