/*
 * Exercises the element tree and property system: reference-counted lifetime, the rules for adding
 * and removing children, which value layer wins, change callbacks, inherited and themed values,
 * and resource lookup. Many tests build detached elements with make() and read results straight
 * back, since parents, properties and callbacks take effect inside the call. Tests that depend on
 * a window or on layout create a UiFixture, give its window a root with set_content(), and run
 * settle() or update_layout() before looking at the outcome. The theme-switch test also writes to
 * the application resources, which outlive its fixture, so it resets them as a pass ends.
 */
#include <gtest/gtest.h>

#include "orv/ui/element.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::make;

TEST(ElementLifetime, WeakReferenceReadsNullOnceTheLastReferenceGoes) {
  Weak<Element> weak;
  {
    Ref<Element> e = make(Kind::border);
    weak = Weak<Element>(e);
    EXPECT_EQ(weak.lock().get(), e.get());
    // The Ref that lock() returned died with the previous statement, and a Weak adds nothing to
    // the count, so e is the one owner left.
    EXPECT_EQ(e->ref_count(), 1u);
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(weak.lock());
}

TEST(ElementLifetime, ParentKeepsChildrenAliveAndClearsTheirParentWhenItDies) {
  Ref<Element> child = make(Kind::text_block);
  {
    Ref<Element> panel = make(Kind::stack_panel);
    ASSERT_TRUE(panel->append_child(child));
    EXPECT_EQ(child->parent(), panel.get());
    // Two owners: the test's own reference and the panel's list of children.
    EXPECT_EQ(child->ref_count(), 2u);
  }
  // parent() hands out a raw pointer, so a child that outlives its panel would point at freed
  // memory had the panel not reset it on the way out. The count drops back to the test's own
  // reference.
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->ref_count(), 1u);
}

TEST(ElementTree, RefusesWhatThePlatformRefuses) {
  Ref<Element> panel = make(Kind::grid), other = make(Kind::canvas), child = make(Kind::border);
  ASSERT_TRUE(panel->append_child(child));
  EXPECT_FALSE(other->append_child(child)) << "a child already has a parent";
  // The panel holds one child at this point, so 5 lies beyond the append position as well.
  EXPECT_FALSE(panel->insert_child(5, make(Kind::border))) << "index past the end";
  EXPECT_FALSE(panel->remove_child_at(3));
  EXPECT_FALSE(make(Kind::text_block)->append_child(make(Kind::border))) << "not a panel";
  EXPECT_FALSE(make(Kind::grid)->set_child(make(Kind::border))) << "panels hold a list";
  // child already sits in panel. Accepting this would close a loop in the tree, and because
  // parents own their children, the two would then keep each other alive.
  EXPECT_FALSE(child->set_child(panel)) << "an element cannot contain its ancestor";
  // None of the refused calls disturbed the one child that was accepted at the start.
  EXPECT_EQ(panel->children().size(), 1u);
}

TEST(ElementTree, ChildrenGoInAndOutManyAtATimeAsOneAtATime) {
  Ref<Element> panel = make(Kind::stack_panel);
  std::vector<Ref<Element>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(make(Kind::border));
  // The two outer rows go in first so that the bulk insert has to open a gap. subspan(1, 3) is
  // rows 1, 2 and 3, and placing them at index 1 pushes row 4 from index 1 to index 4.
  ASSERT_TRUE(panel->append_child(rows[0]));
  ASSERT_TRUE(panel->append_child(rows[4]));
  ASSERT_TRUE(panel->insert_children(1, std::span(rows).subspan(1, 3)));
  ASSERT_EQ(panel->children().size(), 5u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(panel->children()[i].get(), rows[i].get()) << i;
    EXPECT_EQ(rows[i]->parent(), panel.get()) << i;
  }
  // The arguments are a start and a count: rows 1 to 3 leave, and row 4 slides down from index 4
  // to index 1.
  ASSERT_TRUE(panel->remove_children(1, 3));
  ASSERT_EQ(panel->children().size(), 2u);
  EXPECT_EQ(panel->children()[1].get(), rows[4].get());
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(rows[i]->parent(), nullptr) << i;
}

TEST(ElementTree, AManyChildInsertOneChildWouldRefuseChangesNothing) {
  Ref<Element> panel = make(Kind::grid), other = make(Kind::canvas), fresh = make(Kind::border);
  Ref<Element> held = make(Kind::stack_panel);
  // held needs a parent before the cases run: that makes it the "child with a parent", and makes
  // other its ancestor for the case that inserts into held.
  ASSERT_TRUE(other->append_child(held));
  struct Case {
    const char* what;
    Element* into;
    std::size_t at;
    std::vector<Ref<Element>> children;
  };
  Ref<Element> leaf = make(Kind::text_block);
  // Where a child is at fault, the acceptable fresh stands ahead of it, so an insert that checked
  // as it went along would already have attached fresh before refusing. Index 1 is past the end
  // because panel is still empty: no earlier case may have left anything in it.
  const Case cases[] = {
      {"a null child", panel.get(), 0, {fresh, nullptr}},
      {"a child with a parent", panel.get(), 0, {fresh, held}},
      {"the same child twice", panel.get(), 0, {fresh, fresh}},
      {"an ancestor", held.get(), 0, {fresh, other}},
      {"an index past the end", panel.get(), 1, {fresh}},
      {"not a panel", leaf.get(), 0, {fresh}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.into->insert_children(c.at, c.children)) << c.what;
    EXPECT_TRUE(c.into->children().empty()) << c.what;
    // fresh is shared by all the cases. Were it left with a parent, later cases would be refused
    // for that reason and not for the one they name.
    EXPECT_EQ(fresh->parent(), nullptr) << c.what;
  }
  EXPECT_EQ(held->parent(), other.get());
  EXPECT_FALSE(other->remove_children(0, 2)) << "more children than there are";
  // The start is checked even when nothing is to be removed: other has one child, so 2 is out of
  // range although the count is 0.
  EXPECT_FALSE(other->remove_children(2, 0)) << "a start past the end";
  EXPECT_EQ(other->children().size(), 1u);
}

// A list that closes as its box leaves may have a handler that closes the
// window: the children still to leave were out of the window's tree by then,
// and must not keep it as theirs (nor reach it as they leave).
TEST(ElementTree, AWindowClosedAsChildrenLeaveManyAtATimeKeepsNoneOfThem) {
  testing_support::UiFixture f;
  Ref<Element> panel = make(Kind::stack_panel), sibling = make(Kind::border);
  Ref<Element> combo = testing_support::box(Kind::combo_box, 0, 0, 160, 32);
  ASSERT_TRUE(combo->append_child(make(Kind::combo_box_item)));
  ASSERT_TRUE(panel->append_child(sibling));
  ASSERT_TRUE(panel->append_child(combo));
  f.window->set_content(panel);
  f.settle();
  // The drop-down has to be open before the removal, because its closing is what raises the closed
  // event whose handler drops the window.
  combo->set(Prop::is_drop_down_open, true);
  f.settle();
  bool sibling_kept_the_window = false;
  combo->add_handler(Event::closed, [&](Element&, EventArgs&) {
    // This runs while remove_children() is still on the stack, so the removal must cope with its
    // window going away halfway. The sibling's window is read at once, inside the handler, to
    // catch a pointer that would be cleared only later.
    f.window.reset();
    sibling_kept_the_window = sibling->window() != nullptr;
  });
  // Index 0 is the sibling and index 1 the combo box, so one call takes out both.
  ASSERT_TRUE(panel->remove_children(0, 2));
  EXPECT_FALSE(sibling_kept_the_window);
  EXPECT_EQ(sibling->window(), nullptr);
  EXPECT_EQ(sibling->parent(), nullptr);
  EXPECT_TRUE(panel->children().empty());
}

TEST(ElementTree, SetChildReplacesTheDecoratorsChild) {
  Ref<Element> border = make(Kind::border), a = make(Kind::text_block), b = make(Kind::image);
  ASSERT_TRUE(border->set_child(a));
  // Setting a second child detaches the first, which is then free to go elsewhere, and setting
  // null empties the border.
  ASSERT_TRUE(border->set_child(b));
  EXPECT_EQ(border->child(), b.get());
  EXPECT_EQ(a->parent(), nullptr);
  ASSERT_TRUE(border->set_child(nullptr));
  EXPECT_EQ(border->child(), nullptr);
}

TEST(ElementCreation, ArmedFailureFailsThatKindOnce) {
  // One failure is armed under this name. The first attempt to create a button spends it and
  // reports an error worded from the same name, so the border and the second button both succeed.
  test_control::arm_failure("Button.new");
  auto failed = Element::create(Kind::button);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Button.new failed");
  EXPECT_TRUE(Element::create(Kind::border)) << "other kinds are unaffected";
  EXPECT_TRUE(Element::create(Kind::button)) << "the failure is used up";
}

// Stacks the layers from weakest to strongest, 1.0 by default, 0.5 from the style, 0.25 local and
// 0.75 animated, then takes the top two off again. Each value that reappears shows that the lower
// layer was kept while hidden and not overwritten.
TEST(Properties, PrecedenceIsAnimationThenLocalThenStyleThenDefault) {
  Ref<Element> e = make(Kind::border);
  auto opacity = [&] { return e->get_double(Prop::opacity); };
  EXPECT_EQ(opacity(), 1.0);
  e->set_style(std::make_shared<Style>(Style{{{Prop::opacity, 0.5}}, {}}));
  EXPECT_EQ(opacity(), 0.5);
  e->set(Prop::opacity, 0.25);
  EXPECT_EQ(opacity(), 0.25);
  e->set_animated(Prop::opacity, 0.75);
  EXPECT_EQ(opacity(), 0.75);
  e->clear_animated(Prop::opacity);
  EXPECT_EQ(opacity(), 0.25) << "stopping the animation reveals the local value";
  e->clear(Prop::opacity);
  EXPECT_EQ(opacity(), 0.5);
  // The 0.5 now read comes from the style, so a readable value does not imply a local one.
  EXPECT_FALSE(e->has_local(Prop::opacity));
}

TEST(Properties, KindDefaultsSitUnderLocalValues) {
  Ref<Element> button = make(Kind::button);
  EXPECT_EQ(button->get_thickness(Prop::padding), (Thickness{11, 5, 11, 6}));
  EXPECT_TRUE(button->get_bool(Prop::is_tab_stop));
  // The tab stop default belongs to the kind: true for a button, false for a border, with neither
  // having been written.
  EXPECT_FALSE(make(Kind::border)->get_bool(Prop::is_tab_stop));
  button->set(Prop::padding, Thickness::uniform(2));
  EXPECT_EQ(button->get_thickness(Prop::padding), Thickness::uniform(2));
}

TEST(Properties, CallbacksRunOnlyWhenTheEffectiveValueChanges) {
  Ref<Element> e = make(Kind::border);
  int calls = 0;
  HandlerToken token = e->add_property_callback(Prop::width, [&](Element&, Prop) { ++calls; });
  e->set(Prop::width, 10.0);
  e->set(Prop::width, 10.0);
  EXPECT_EQ(calls, 1) << "an equal write raises nothing";
  e->set_animated(Prop::width, 20.0);
  // The animated 20 still wins over the new local 30, so the effective width stays 20. The clear()
  // calls below then remove a value nobody could see, and after that nothing at all.
  e->set(Prop::width, 30.0);
  EXPECT_EQ(calls, 2) << "a local write under an animation changes nothing visible";
  e->clear(Prop::width);
  e->clear(Prop::width);
  EXPECT_EQ(calls, 2);
  e->remove_property_callback(token);
  // This does change the effective width, since no local value is left beneath the 20. The count
  // stays at 2 because the callback was removed first.
  e->clear_animated(Prop::width);
  EXPECT_EQ(calls, 2);
}

TEST(Properties, RangeValueIsCoercedAndValueChangedIsRaisedInsideTheWrite) {
  Ref<Element> slider = make(Kind::slider);
  std::vector<std::pair<double, double>> seen;
  // True just while the set() calls below run, so an event queued for later delivery would fail
  // the check in the handler.
  bool inside_write = false;
  slider->add_handler(Event::value_changed, [&](Element& e, EventArgs& args) {
    auto& change = std::get<ValueChangeData>(args.payload);
    seen.emplace_back(std::get<double>(change.old_value), std::get<double>(change.new_value));
    // The new value is already visible to the handler.
    EXPECT_EQ(e.get_double(Prop::range_value), std::get<double>(change.new_value));
    EXPECT_TRUE(inside_write);
  });
  inside_write = true;
  // Starting from 0, 150 is cut to 100 and raises (0, 100). Writing 100 is then no change, and -4
  // is raised to 0, which gives (100, 0). The new maximum adds no third event and leaves the value
  // at 0.
  slider->set(Prop::range_value, 150.0);
  slider->set(Prop::range_value, 100.0);
  slider->set(Prop::range_value, -4.0);
  slider->set(Prop::maximum, -10.0);  // the value follows the new range
  inside_write = false;
  std::vector<std::pair<double, double>> expected{{0, 100}, {100, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(slider->get_double(Prop::range_value), 0.0);

  Ref<Element> border = make(Kind::border);
  int raised = 0;
  border->add_handler(Event::value_changed, [&](Element&, EventArgs&) { ++raised; });
  // The kind decides this, not the property: a border takes the write without complaint but stays
  // silent.
  border->set(Prop::range_value, 400.0);
  EXPECT_EQ(raised, 0) << "an element that is no range raises no ValueChanged";
}

TEST(Properties, ToggleRaisesCheckedAndUnchecked) {
  Ref<Element> toggle = make(Kind::toggle_button);
  std::vector<Event> events;
  for (Event ev : {Event::checked, Event::unchecked})
    toggle->add_handler(ev, [&](Element&, EventArgs& a) { events.push_back(a.event); });
  toggle->set(Prop::is_checked, true);
  // The repeated write changes nothing, so checked is raised once and not twice.
  toggle->set(Prop::is_checked, true);
  toggle->set(Prop::is_checked, false);
  EXPECT_EQ(events, (std::vector<Event>{Event::checked, Event::unchecked}));
}

TEST(Properties, ACheckedToggleButtonsContentTakesTheAccentsTextColour) {
  struct Case {
    Theme theme;
    bool checked;
    Color text;
  };
  // Checked text inverts against the theme: white in light, black in dark. The top byte is alpha,
  // so 0xE4000000 is black at 228 of 255.
  const Case kCases[] = {{Theme::light, false, Color::argb(0xE4000000)}, {Theme::light, true, Color::argb(0xFFFFFFFF)},
                         {Theme::dark, false, Color::argb(0xFFFFFFFF)}, {Theme::dark, true, Color::argb(0xFF000000)}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "dark " << (c.theme == Theme::dark) << ", checked " << c.checked);
    Ref<Element> toggle = make(Kind::toggle_button), text = make(Kind::text_block);
    ASSERT_TRUE(toggle->set_child(text));
    toggle->set(Prop::requested_theme, enum_value(c.theme));
    toggle->set(Prop::is_checked, c.checked);
    // The text block has no foreground of its own, so the colour it reports is worked out from the
    // toggle button above it.
    EXPECT_EQ(text->get_color(Prop::foreground), c.text);
    toggle->set(Prop::foreground, solid(Color::rgb(0, 128, 0)));
    EXPECT_EQ(text->get_color(Prop::foreground), Color::rgb(0, 128, 0)) << "the button's own colour wins";
  }
  Ref<Element> button = make(Kind::button);
  button->set(Prop::is_checked, true);
  EXPECT_EQ(button->get_color(Prop::foreground), Color::argb(0xE4000000)) << "only toggle buttons are checked";
}

TEST(Properties, InheritedPropertiesComeFromTheNearestAncestorThatSetsThem) {
  Ref<Element> outer = make(Kind::border), inner = make(Kind::stack_panel), text = make(Kind::text_block);
  ASSERT_TRUE(outer->set_child(inner));
  ASSERT_TRUE(inner->append_child(text));
  outer->set(Prop::font_size, 20.0);
  EXPECT_EQ(text->get_double(Prop::font_size), 20.0);
  inner->set(Prop::font_size, 11.0);
  EXPECT_EQ(text->get_double(Prop::font_size), 11.0);
  // Without an ancestor to inherit from, the read falls back to the default of 14.
  EXPECT_EQ(make(Kind::text_block)->get_double(Prop::font_size), 14.0);
}

TEST(Resources, ThemeReferencesFollowTheActualTheme) {
  Ref<Element> root = make(Kind::grid), text = make(Kind::text_block);
  ASSERT_TRUE(root->append_child(text));
  // What is stored is the key and not a colour. It is resolved on reading against the element's
  // actual theme, so the change on root below alters the answer without text being written again.
  text->set(Prop::foreground, ThemeKey{"SystemControlForegroundBaseHighBrush"});
  EXPECT_EQ(text->actual_theme(), Theme::light);
  EXPECT_EQ(text->get_color(Prop::foreground), kBlack);
  root->set(Prop::requested_theme, enum_value(Theme::dark));
  EXPECT_EQ(text->actual_theme(), Theme::dark);
  EXPECT_EQ(text->get_color(Prop::foreground), kWhite);
}

TEST(Resources, LookupSearchesThemeThenDefaultThenMergedNewestFirst) {
  ResourceDictionary dict;
  // "Dark" has its own k and answers 1. "Light" has no dictionary here, so k falls through to
  // "Default" and gives 2. Both merged dictionaries define m, and the one merged last answers,
  // giving 4.
  dict.theme_dictionary("Dark").set("k", std::int64_t{1});
  dict.theme_dictionary("Default").set("k", std::int64_t{2});
  auto older = std::make_shared<ResourceDictionary>(), newer = std::make_shared<ResourceDictionary>();
  older->set("m", std::int64_t{3});
  newer->set("m", std::int64_t{4});
  dict.merge(older);
  dict.merge(newer);
  EXPECT_EQ(dict.lookup("k", "Dark"), Value{std::int64_t{1}});
  EXPECT_EQ(dict.lookup("k", "Light"), Value{std::int64_t{2}});
  EXPECT_EQ(dict.lookup("m", "Light"), Value{std::int64_t{4}});
  EXPECT_FALSE(dict.lookup("absent", "Light"));
}

TEST(Resources, NestingDeeperThanTwelveIsNotSearched) {
  // Hangs depth dictionaries below the top one, each merged into the one before, and puts the key
  // in the innermost. A depth of 11 therefore places it in the twelfth dictionary counting the
  // top, which is still searched, and 12 places it in the thirteenth.
  auto make_chain = [](int depth) {
    auto top = std::make_shared<ResourceDictionary>();
    auto cur = top;
    for (int i = 0; i < depth; ++i) {
      auto next = std::make_shared<ResourceDictionary>();
      cur->merge(next);
      cur = next;
    }
    cur->set("deep", true);
    return top;
  };
  EXPECT_TRUE(make_chain(11)->lookup("deep", "Light"));
  EXPECT_FALSE(make_chain(12)->lookup("deep", "Light"));
}

// A size taken from the theme changes with it: the switch lays the tree out
// again, whether it is the element's own, an ancestor's or a style's.
TEST(Resources, AThemeSwitchLaysOutSizesTakenFromTheTheme) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Both elements are
    // passed in, and each lambda uses the one whose theme it switches.
    void (*turn)(Element& root, Element& card, Theme);
  } cases[] = {
      {"the root's", [](Element& root, Element&, Theme t) { root.set(Prop::requested_theme, enum_value(t)); }},
      {"the card's own", [](Element&, Element& card, Theme t) { card.set(Prop::requested_theme, enum_value(t)); }},
      {"the card's style",
       [](Element&, Element& card, Theme t) {
         card.set_style(std::make_shared<Style>(Style{{{Prop::requested_theme, enum_value(t)}}, {}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    application_resources().theme_dictionary("Light").set("CardWidth", 40.0);
    application_resources().theme_dictionary("Dark").set("CardWidth", 90.0);
    testing_support::UiFixture f;
    Ref<Element> root = make(Kind::stack_panel), card = make(Kind::border);
    card->set(Prop::width, ThemeKey{"CardWidth"});
    card->set(Prop::height, 20.0);
    card->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
    ASSERT_TRUE(root->append_child(card));
    f.window->set_content(root);
    // The light theme is set explicitly by the same route as the later switch, so the pass starts
    // from a laid-out width of 40.
    c.turn(*root, *card, Theme::light);
    f.window->update_layout();
    ASSERT_EQ(card->actual_size().width, 40);
    // Only the theme changes between the two layouts and the card's width is not written again, so
    // a width of 90 means the switch itself made the layout out of date.
    c.turn(*root, *card, Theme::dark);
    f.window->update_layout();
    EXPECT_EQ(card->actual_size().width, 90);
    // Takes the CardWidth entries out again, so that neither the next pass nor another test finds
    // them.
    reset_application_resources();
  }
}

}  // namespace
}  // namespace orv_ui
