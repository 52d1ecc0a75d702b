/*
 * Drives a WinuiBackend against a fake shim that logs each call by name, then checks the numbers,
 * texts and elements that reached it. The common path is to create a view from a kind string and
 * boxed props, change it through update_view, set_view_frame or a dedicated setter, read the
 * logged call back with last or count, and dispose the view. Where the backend needs an answer, a
 * test installs a handler with on or a fixed reply with answer before the call that asks. Events
 * going the other way are read from delivered. Layout direction and the winui_state values outlive
 * a single call, so tests that change them put them back at the end.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/base/utf8.hpp"
#include "orv/core/text/text_font.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/spec/renderer.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/core/list/native_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/capabilities.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/drag_drop_callbacks.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::Cap;
using orv_core::Support;
using orv_core::tree::LabelProps;

// Joins gtest's fixture with the WinUI one. The backend is a member of the derived class, so C++
// builds it after both bases and destroys it before them, which keeps the fixture's shim present
// for the backend's whole life.
class NativeViews : public ::testing::Test, public testing::WinuiFixture {
 protected:
  WinuiBackend backend{{}};
};

// Builds one view per row of a table, disposes them all, then looks for leftovers. Rows differ in
// props as well as kind, because the same kind can take another path with other props, as with the
// two orv.progress and the two orv.nav_menu rows.
TEST_F(NativeViews, EveryKindCreatedThenDisposedLeavesNothing) {
  // Has to exist before the views are created, since the warning checked at the end is logged
  // during create_view.
  orv::testing::LogCapture log;
  // Uses a backend of its own with the built renderer registry, where the fixture's is constructed
  // from an empty value. The orv.piece kinds below are looked up among those renderers.
  WinuiBackend rendering{orv_spec::renderer_registry_build()};
  namespace tree = orv_core::tree;
  LabelProps selectable;
  selectable.text = "Lisbon";
  selectable.selectable = 1;
  selectable.runs = {{{}, 0, 3}};
  // Holds the kind as a string_view, so the characters must outlive the loops: literals do, and
  // the one computed name is kept in a local string.
  struct Case {
    std::string_view kind;
    AnyValue props;
  };
  std::vector<Case> cases;
  cases.push_back({"orv.container", AnyValue::of(tree::ContainerProps{})});
  cases.push_back({"orv.label", AnyValue::of(selectable)});
  tree::ButtonProps button;
  button.title = "Go";
  button.icon = tree::ButtonIcon{std::uint8_t{0}};
  button.style = {0, orv_spec::ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::Accent, std::nullopt})};
  cases.push_back({"orv.button", AnyValue::of(button)});
  cases.push_back({"orv.toggle", AnyValue::of(tree::ToggleProps{1, 1, 1})});
  cases.push_back({"orv.slider", AnyValue::of(tree::SliderProps{})});
  cases.push_back({"orv.text_field", AnyValue::of(tree::TextFieldProps{"Porto"})});
  cases.push_back({"orv.text_area", AnyValue::of(tree::TextAreaProps{"Notes"})});
  cases.push_back({"orv.picker", AnyValue::of(tree::PickerProps{0, {"a", "b"}})});
  cases.push_back({"orv.divider", AnyValue::of(tree::DividerProps{1})});
  cases.push_back({"orv.scroll", AnyValue::of(tree::ScrollProps{})});
  tree::ImageProps named;
  named.source = tree::ImageUpdate::Path{"nowhere"};
  named.tint = orv_spec::ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::Accent, std::nullopt});
  cases.push_back({"orv.image", AnyValue::of(named)});
  cases.push_back({"orv.progress", AnyValue::of(tree::ProgressProps{0.4567})});
  cases.push_back({"orv.progress", AnyValue::of(tree::ProgressProps{})});  // a spinner
  cases.push_back({"orv.canvas", AnyValue()});
  cases.push_back({"orv.nav", AnyValue::of(tree::NavProps{.title = "Trips"})});
  cases.push_back({"orv.nav_page", AnyValue()});
  cases.push_back({"orv.nav_menu", AnyValue::of(tree::NavMenuItems{0, {"Home"}})});  // hosted by the nav
  cases.push_back({"orv.nav_menu", AnyValue::of(tree::NavMenuProps{})});             // a stand-alone list
  cases.push_back({"orv.list", AnyValue::of(orv_core::list::ListProps{})});
  cases.push_back({"orv.tree", AnyValue::of(orv_core::list::TreeProps{})});
  cases.push_back({"orv.cover", AnyValue::of(tree::CoverProps{0, 1})});
  cases.push_back({"orv.inspector", AnyValue::of(tree::InspectorProps{})});
  cases.push_back({"orv.inspector_pane", AnyValue::of(tree::InspectorPaneProps{1})});
  cases.push_back({"orv.label", AnyValue::of(tree::ButtonProps{})});  // wrong props: a placeholder
  cases.push_back({"orv.piece.disclosure", AnyValue::of(tree::DisclosureProps{"More"})});
  cases.push_back({"orv.piece.colorpicker", AnyValue::of(tree::ColorProps{"Tint"})});
  cases.push_back({"orv.piece.searchfield", AnyValue::of(tree::SearchProps{})});
  cases.push_back({"orv.piece.combobox", AnyValue::of(tree::ComboProps{{"a"}})});
  cases.push_back({"orv.piece.datepicker", AnyValue::of(tree::DatePickerProps{})});
  cases.push_back({"orv.piece.timepicker", AnyValue::of(tree::TimeProps{})});
  // The warning comes once per kind for the life of the process: a kind no
  // earlier run of this test used.
  static int runs = 0;
  // The counter makes the name new on each repeat within one process: the first run asks for
  // orv.piece.unheard_of_1, the second for orv.piece.unheard_of_2. With a fixed name a repeated
  // run would find its warning already spent and count 0.
  const std::string unheard_of = "orv.piece.unheard_of_" + std::to_string(++runs);
  // Must stay the last case: the placeholder check after the loops reads the most recent
  // orv_xaml_label_new, which has to be the one made for this kind.
  cases.push_back({unheard_of, AnyValue()});
  std::vector<orv_core::NativeHandle> views;
  for (const Case& c : cases) {
    // Unknown kinds, empty props and mismatched props must all still yield a nonzero handle, so
    // the caller has something to attach and dispose.
    views.push_back(rendering.create_view(c.kind, c.props, 9));
    ASSERT_NE(views.back(), 0u) << c.kind;
  }
  for (orv_core::NativeHandle view : views) rendering.dispose_view(view);
  // Three separate places could keep a trace of a disposed view: the shim's live elements, the
  // toolkit's registries and the applier's snapshot. Each is checked, as an element can be
  // destroyed while an entry keyed by it stays behind.
  EXPECT_TRUE(shim.live_handles().empty());
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
  EXPECT_TRUE(applier_snapshot().empty());
  // The placeholder is a label that shows the kind's name between mathematical angle brackets,
  // U+27E8 and U+27E9.
  EXPECT_EQ(shim.last("orv_xaml_label_new").text(0), "\u27E8" + unheard_of + "\u27E9");
  // Counts the exact message rather than searching for part of it, so both a missing and a doubled
  // warning fail.
  EXPECT_EQ(std::ranges::count(log.messages("orv_spec::placeholder"),
                               "no renderer for piece kind \"" + unheard_of +
                                   "\" on xaml — is the piece's xaml feature enabled? (rendering a placeholder)"),
            1);
}

// Checks the row height that lists and trees pass on creation. The two differ: automatic gives 44
// for a list and 36 for a tree, and only the list raises small heights to 1, so 0.25 reaches a
// tree unchanged.
TEST_F(NativeViews, ListAndTreeRowMetrics) {
  struct Case {
    // Braced as an automatic flag followed by a value: {1, 0} is automatic, {0, 52} is a fixed
    // height of 52.
    orv_core::list::RowHeight height;
    double list_row;
    double tree_row;
  };
  const std::vector<Case> cases{
      {{1, 0}, 44.0, 36.0},       // automatic: the platform's rows
      {{0, 52}, 52.0, 52.0},      // fixed
      {{0, 0.25}, 1.0, 0.25},     // a list row is at least one pixel
      {{0, std::nan("")}, 1.0, std::nan("")},
  };
  for (const Case& c : cases) {
    const orv_core::NativeHandle list =
        backend.create_view("orv.list", AnyValue::of(orv_core::list::ListProps{.row_height = c.height}), 1);
    // The list takes its row height as argument 0, the tree as argument 1 with the indent after
    // it.
    EXPECT_EQ(shim.last("orv_winui_list_new").real(0), c.list_row) << c.height.value;
    orv_core::list::TreeProps tree_props;
    tree_props.row_height = c.height;
    const orv_core::NativeHandle tree = backend.create_view("orv.tree", AnyValue::of(tree_props), 2);
    const auto made = shim.last("orv_xaml_tree_new");
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on the right result. The tree
    // passes NaN through, while the list turns it into 1.
    if (std::isnan(c.tree_row)) {
      EXPECT_TRUE(std::isnan(made.real(1)));
    } else {
      EXPECT_EQ(made.real(1), c.tree_row) << c.height.value;
    }
    EXPECT_EQ(made.real(2), 16.0);  // the default indent
    backend.dispose_view(tree);
    backend.dispose_view(list);
  }
  // An indentation set in the props replaces the 16 seen in every case above.
  orv_core::list::TreeProps indented;
  indented.indentation = 24;
  backend.dispose_view(backend.create_view("orv.tree", AnyValue::of(indented), 2));
  EXPECT_EQ(shim.last("orv_xaml_tree_new").real(2), 24.0);
}

// A cover shows in the main window's layer above the content and its bars.
TEST_F(NativeViews, CoversShowOverTheWindowAndHide) {
  // The window and its root are set by hand, because a shown cover goes into the main window's
  // layer and this backend has opened no window itself.
  backend.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr);
  backend.root_element = orv_xaml_window_root(backend.main_window);
  *winui_state().content_size.borrow_mut() = {800, 601};
  // Context 7 is the id under which the cover's events come back, checked further down. A new
  // cover starts hidden: the last visibility call carries 0.
  const orv_core::NativeHandle cover = backend.create_view("orv.cover", AnyValue(), 7);
  EXPECT_EQ(shim.last("orv_xaml_set_visible").integer(1), 0);
  // Must come before the Show update, which is where the cover's geometry is worked out.
  note_half_cover(element_of(cover));
  backend.update_view(cover, "orv.cover", AnyValue::of(orv_core::tree::CoverUpdate{orv_core::tree::CoverUpdate::Show{}}),
                      std::nullopt);
  const auto geometry = shim.last("orv_xaml_set_geometry");
  // Arguments 1 to 4 of the geometry call are x, y, width and height. Half of 601 is 300.5; the
  // top lands on 301 and the height on 300, which add up to 601, so the cover ends exactly at the
  // window's lower edge with no gap or overhang.
  EXPECT_EQ(geometry.integer(2), 301);  // a half cover in 800×601
  EXPECT_EQ(geometry.integer(4), 300);
  // One content request means one layer was set up. The reparent call that follows must be on that
  // same element.
  ASSERT_EQ(shim.count("orv_xaml_window_content"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_reparent").element, shim.last("orv_xaml_window_content").element);
  backend.update_view(cover, "orv.cover", AnyValue::of(orv_core::tree::CoverUpdate{orv_core::tree::CoverUpdate::Hide{}}),
                      std::nullopt);
  // Hiding takes the cover out of the shared set and reports the dismissal, even though the hide
  // came from the tree and not from the user.
  EXPECT_TRUE(winui_state().covers.borrow()->empty());
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.back().event.kind, orv_core::tree::event_kind::cover_dismissed);
  // Attached under a node, a cover stays out of its parent and reports its size.
  const orv_core::NativeHandle parent = backend.create_view("orv.container", AnyValue(), 8);
  // Gives the cover a size to report. The handler writes through the call's two out pointers, as
  // the real function would.
  shim.on("orv_xaml_width_height", [](orv::testing::FakeCall& call) {
    *call.pointer<double>(1) = 800;
    *call.pointer<double>(2) = 300;
  });
  // Taken before attaching, since creating and showing the cover may already have added children;
  // only the difference counts.
  const std::size_t adds = shim.count("orv_xaml_add_child");
  backend.attach_native(parent, cover, 0);
  backend.detach_native(parent, cover);
  EXPECT_EQ(shim.count("orv_xaml_add_child"), adds);
  // Detaching has to mirror attaching: the cover was not made a child of the container, so there
  // is nothing to remove from it.
  EXPECT_EQ(shim.count("orv_xaml_remove_child"), 0u);
  EXPECT_EQ(delivered.back().context, 7u);
  EXPECT_EQ(delivered.back().event.kind, orv_core::tree::event_kind::resized);
  backend.dispose_view(parent);
  backend.dispose_view(cover);
  // The layer goes with the main window.
  backend.dispose_view(handle_of(backend.root_element));
  // Disposing the root has to clear the stored layer pointer too, or a later cover would be put
  // into an element that went away with its window. The content size is then zeroed, because
  // winui_state is not part of this backend and would carry 800×601 into other tests.
  EXPECT_EQ(backend.overlay_layer, nullptr);
  EXPECT_EQ(shim.count("orv_xaml_destroy_main_window"), 1u);
  *winui_state().content_size.borrow_mut() = {0, 0};
}

// The tree gives top, leading, bottom, trailing and the shim takes left, top, right, bottom. From
// {1, 2, 3, 4}, left to right gives {2, 1, 4, 3}. Right to left swaps only the sides: left becomes
// 4 and right 2.
TEST_F(NativeViews, HitSlopFollowsTheLayoutDirection) {
  const orv_core::NativeHandle view = backend.create_view("orv.container", AnyValue(), 1);
  // The direction is a process-wide setting, so the test states it rather than rely on the
  // default, and sets it back to 0 at the end.
  orv_core::settings::set_layout_rtl(0);
  backend.set_hit_slop(view, {}, {1, 2, 3, 4});
  auto slop = shim.last("orv_xaml_set_hit_slop");
  EXPECT_EQ(std::vector<double>({slop.real(1), slop.real(2), slop.real(3), slop.real(4)}),
            (std::vector<double>{2, 1, 4, 3}));
  orv_core::settings::set_layout_rtl(1);
  backend.set_hit_slop(view, {}, {1, 2, 3, 4});
  slop = shim.last("orv_xaml_set_hit_slop");
  EXPECT_EQ(slop.real(1), 4);
  EXPECT_EQ(slop.real(3), 2);
  orv_core::settings::set_layout_rtl(0);
  backend.dispose_view(view);
}

// Alignment 0 is the reading start and 2 the reading end, while the shim's alignment call counts
// from the left. Right to left therefore turns 0 into 2 and 2 into 0; centre (1) and justify (3)
// read the same both ways and stay.
TEST_F(NativeViews, ARightToLeftLabelIsARightToLeftParagraphAlignedFromItsReadingStart) {
  struct Case {
    bool rtl;
    std::uint8_t alignment;
    std::int64_t shim_alignment;  // left, centre, right or justify
  };
  const Case kCases[] = {{false, 0, 0}, {false, 2, 2}, {true, 0, 2}, {true, 1, 1}, {true, 2, 0}, {true, 3, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "rtl " << c.rtl << ", alignment " << int(c.alignment));
    orv_core::settings::set_layout_rtl(c.rtl ? 1 : 0);
    LabelProps props;
    props.text = "Bon voyage.";
    props.alignment = c.alignment;
    // Cleared for each case, so the direction calls counted below belong to this label alone.
    shim.clear_log();
    backend.dispose_view(backend.create_view("orv.label", AnyValue::of(props), 1));
    EXPECT_EQ(shim.last("orv_xaml_label_set_alignment").integer(1), c.shim_alignment);
    // A left-to-right label makes no direction call at all. This is an ASSERT because the code
    // below reads that call's arguments.
    ASSERT_EQ(shim.count("orv_xaml_label_set_direction"), c.rtl ? 1u : 0u);
    if (!c.rtl) continue;
    // The direction call reads the alignment from the reading start, as the tree's does.
    const auto direction = shim.last("orv_xaml_label_set_direction");
    EXPECT_EQ(direction.integer(1), 1);
    // Not mirrored here: for rtl with alignment 0 the alignment call carries 2 and this one 0.
    // Mirroring both would turn the label back to the wrong side.
    EXPECT_EQ(direction.integer(2), c.alignment);
  }
  orv_core::settings::set_layout_rtl(0);
}

TEST_F(NativeViews, GesturesAreEnabledOnceWithTheShimsCodes) {
  const orv_core::NativeHandle view = backend.create_view("orv.container", AnyValue(), 1);
  // Indexed by the tree's gesture kind, so kind 2 becomes code 8 and kind 9 becomes code 6. The
  // two numberings do not run in step, which is why each kind is checked.
  const std::int64_t kCodes[] = {0, 1, 8, 9, 10, 2, 3, 4, 7, 6};
  for (std::uint8_t kind = 0; kind < 10; ++kind) {
    backend.enable_gesture(view, {}, kind);
    EXPECT_EQ(shim.last("orv_xaml_enable_gesture").integer(2), kCodes[kind]) << int(kind);
  }
  backend.enable_gesture(view, {}, 2);   // again: nothing new to enable
  backend.enable_gesture(view, {}, 10);  // no such kind
  // Ten kinds gave ten calls. The repeated kind 2 and the unknown kind 10 added none.
  EXPECT_EQ(shim.count("orv_xaml_enable_gesture"), 10u);
  backend.dispose_view(view);
}

TEST_F(NativeViews, DragAxesReachTheShimInItsCounting) {
  // The tree's axis byte (0 horizontal, 1 vertical, 2 free) against the
  // shim's (0 both, 1 horizontal, 2 vertical).
  struct Case {
    std::uint8_t axis;
    std::int64_t shim_axis;
  };
  // An axis byte outside 0 to 2, here 7, falls back to the shim's 0, which leaves the drag free
  // along both axes.
  const Case kCases[] = {{0, 1}, {1, 2}, {2, 0}, {7, 0}};
  const orv_core::NativeHandle view = backend.create_view("orv.container", AnyValue(), 1);
  for (const Case& c : kCases) {
    backend.set_drag_axis(view, {}, c.axis);
    EXPECT_EQ(shim.last("orv_xaml_set_drag_axis").integer(1), c.shim_axis) << int(c.axis);
  }
  backend.dispose_view(view);
}

// The tree hands a drag source's provider over boxed; the view drags what
// it gives, and a box of anything else registers nothing.
TEST_F(NativeViews, ADragSourceDragsWhatItsProviderGives) {
  const orv_core::NativeHandle view = backend.create_view("orv.container", AnyValue(), 1);
  orv_spec::DragPayload payload;
  payload.items.push_back({{{"text/plain", orv_spec::make_drag_bytes("hi")}}});
  // A box holding an int is ignored without a shim call, so the view does not become a drag source
  // that has nothing to give.
  backend.set_drag_source(view, AnyValue::of(42));
  EXPECT_EQ(shim.count("orv_xaml_drag_source"), 0u);
  // The lambda refers to the local payload, so that must outlive the view's use of the provider;
  // the view is disposed before the function returns.
  const DragPayloadProvider provider =
      std::make_shared<const std::function<std::optional<orv_spec::DragPayload>(double, double)>>(
          [&](double, double) { return payload; });
  backend.set_drag_source(view, AnyValue::of(provider));
  EXPECT_EQ(shim.last("orv_xaml_drag_source").element, element_of(view));
  std::uint64_t length = 0;
  // Asks for the payload the way the shim does when a drag starts at (1, 2). The provider's result
  // comes back as encoded bytes with their length in the out parameter, and is decoded again to
  // compare it with the original.
  std::uint8_t* bytes = drag_source_payload(element_of(view), 1, 2, &length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(orv_spec::decode_drag_payload(std::span(bytes, length)), payload);
  // The buffer belongs to the caller and goes back with the same length it came with. The span
  // above only borrows it, so decoding has to come first.
  free_shim_buffer(bytes, length);
  backend.dispose_view(view);
}

// Kind 9 gets code 5 on a canvas, where a container gets 6. Kind 7 is still 4, as in the
// container's table, so the exception covers the one kind and not the whole element.
TEST_F(NativeViews, ACanvasPansWithTheWheelAlongBothAxes) {
  const orv_core::NativeHandle canvas = backend.create_view("orv.canvas", AnyValue(), 1);
  backend.enable_gesture(canvas, {}, 9);
  EXPECT_EQ(shim.last("orv_xaml_enable_gesture").integer(2), 5);
  backend.enable_gesture(canvas, {}, 7);  // other kinds keep their codes on a canvas
  EXPECT_EQ(shim.last("orv_xaml_enable_gesture").integer(2), 4);
  backend.dispose_view(canvas);
}

// The shim takes progress as whole thousandths: 0.4567 is 456.7 and rounds to 457. Values outside
// 0 to 1 are clamped, so -0.5 gives 0 and both 1.5 and 7 give 1000.
TEST_F(NativeViews, ProgressThousandths) {
  struct Case {
    double value;
    std::int64_t thousandths;
  };
  const Case kCases[] = {{-0.5, 0}, {0.4567, 457}, {7, 1000}, {1.5, 1000}};
  for (const Case& c : kCases) {
    backend.dispose_view(
        backend.create_view("orv.progress", AnyValue::of(orv_core::tree::ProgressProps{c.value}), 1));
    EXPECT_EQ(shim.last("orv_xaml_progress_new").integer(1), c.thousandths) << c.value;
  }
}

// A scroll view is two elements: the one behind its handle and an inner content element that holds
// the children. Attach and detach must both use the inner one, or a child would be removed from an
// element it was not added to.
TEST_F(NativeViews, ScrollChildrenLiveInTheContent) {
  const orv_core::NativeHandle scroll =
      backend.create_view("orv.scroll", AnyValue::of(orv_core::tree::ScrollProps{}), 1);
  const orv_core::NativeHandle child = backend.create_view("orv.container", AnyValue(), 2);
  backend.attach_native(scroll, child, 0);
  // For this call the logged element is the parent that received the child.
  ElementHandle* content = shim.last("orv_xaml_add_child").element;
  EXPECT_NE(content, element_of(scroll));
  backend.detach_native(scroll, child);
  EXPECT_EQ(shim.last("orv_xaml_remove_child").element, content);
  backend.dispose_view(child);
  backend.dispose_view(scroll);
  // The content has no handle in the tree, so the scroll view has to destroy it along with itself.
  EXPECT_TRUE(shim.destroyed(content));
}

TEST_F(NativeViews, LabelFontsFromTheStyleTable) {
  // A weight index w becomes 100 × (w + 1): 0 is 100, 1 is 200 and 6 is 700. Without a weight the
  // style decides, 600 for style 0 and 400 for style 7. Index 9 is past the last one, 8, and gives
  // 600 where the formula would give 1000. The size comes from the style in each case.
  struct Case {
    std::uint8_t style;
    std::optional<std::uint8_t> weight;
    double size;
    std::int64_t shim_weight;
  };
  // Weight indices count up from 100, as text measurement counts them.
  const Case kCases[] = {{0, std::nullopt, 28, 600}, {0, 1, 28, 200}, {0, 0, 28, 100},
                         {7, std::nullopt, 13, 400}, {10, 6, 11, 700}, {3, 9, 16, 600}};
  for (const Case& c : kCases) {
    LabelProps props;
    props.font.style = orv_spec::FontSpec::named(c.style);
    props.font.weight = c.weight;
    backend.dispose_view(backend.create_view("orv.label", AnyValue::of(props), 1));
    const auto font = shim.last("orv_xaml_label_set_font");
    EXPECT_EQ(font.real(1), c.size) << int(c.style);
    EXPECT_EQ(font.integer(2), c.shim_weight) << int(c.style);
  }
}

TEST_F(NativeViews, LineSettingsKeepTheWrappingTheLabelWasMadeWith) {
  struct Case {
    std::uint8_t wrap;
    std::int32_t line_limit;
  };
  // A single-line label given letter spacing stays on one line; a wrapping
  // label limited to one line still wraps (the shim ends it).
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 3}}) {
    LabelProps props;
    props.text = "Lisbon";
    props.wrap = c.wrap;
    const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 1);
    // The update asks the shim how the label wraps at present, since the line settings sent below
    // say nothing about it. The handler answers with the wrapping this label was made with.
    shim.on("orv_xaml_label_wraps", [&](orv::testing::FakeCall& call) { call.result = std::int64_t{c.wrap}; });
    orv_core::tree::LabelLines lines;
    lines.letter_spacing = 0.1;
    lines.line_limit = c.line_limit;
    backend.update_view(label, "orv.label", AnyValue::of(orv_core::tree::LabelUpdate{orv_core::tree::LabelUpdate::Lines{lines}}), std::nullopt);
    const auto set = shim.last("orv_xaml_label_set_lines");
    // For {1, 1} the call must carry wrap 1 and limit 1. Taking a limit of 1 to mean no wrapping
    // would send 0 here.
    EXPECT_EQ(set.integer(1), c.wrap) << c.line_limit;
    EXPECT_EQ(set.integer(2), c.line_limit);
    backend.dispose_view(label);
  }
}

TEST_F(NativeViews, TextBaselinesAreAskedOfKindsThatShowText) {
  // A fixed baseline of 12.5 lets the loop tell an answer from the shim apart from no answer.
  shim.on("orv_xaml_baseline", [](orv::testing::FakeCall& call) { call.result = 12.5; });
  const orv_core::NativeHandle view = backend.create_view("orv.container", AnyValue(), 1);
  struct Case {
    std::string_view kind;
    bool asked;
  };
  for (const Case c : {Case{"orv.label", true}, Case{"orv.list_item", true}, Case{"orv.piece.combobox", true},
                       Case{"orv.calendar", true},  // not built in: a placeholder label
                       Case{"orv.container", false}, Case{"orv.list_cell", false}, Case{"orv.nav", false}}) {
    const std::size_t before = shim.count("orv_xaml_baseline");
    // The same container view serves every case, so the kind string alone decides whether the shim
    // is asked. Kinds that show no text give nullopt without a call.
    const std::optional<double> baseline = backend.native_baseline(view, c.kind, 40);
    EXPECT_EQ(shim.count("orv_xaml_baseline") - before, c.asked ? 1u : 0u) << c.kind;
    EXPECT_EQ(baseline, c.asked ? std::optional<double>(12.5) : std::nullopt) << c.kind;
  }
  backend.dispose_view(view);
}

TEST_F(NativeViews, ASelectableLabelMeasuresSelectionsInItsCurrentText) {
  LabelProps props;
  props.text = "hello";
  props.selectable = 1;
  const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 7);
  // Replaces the text the label was created with. The backend needs the current text to convert
  // selections, so its stored copy has to follow this update.
  backend.update_view(label, "orv.label",
                      AnyValue::of(orv_core::tree::LabelUpdate{orv_core::tree::LabelUpdate::Text{"\U0001F600xy"}}),
                      std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text").text(1), "\U0001F600xy");
  delivered.clear();
  // The emoji takes two UTF-16 units but four UTF-8 bytes, so unit 2 is byte 4 and unit 3 is byte
  // 5. Against the old text "hello" the same selection would come out as 2 and 3.
  on_label_selection(7, 2, 3);  // UTF-16 units: after the emoji, after the x
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<orv_core::tree::TextSelection>(0).start, 4u);
  EXPECT_EQ(payload<orv_core::tree::TextSelection>(0).end, 5u);
  backend.dispose_view(label);
}

// Arguments 3 to 6 are the paging mode, page size, minimum zoom and maximum zoom. The page size is
// passed only in mode 2: mode 1 pages by the viewport, so its interval of 40 is dropped and 0
// sent.
TEST_F(NativeViews, ScrollViewsAreConfiguredWithTheirPagingAndZoom) {
  struct Case {
    std::uint64_t snap_mode;
    double interval;
    std::uint64_t zoom_present;
    std::int64_t paging;
    double page_size, min_zoom, max_zoom;
  };
  const Case kCases[] = {
      {0, 0, 0, 0, 0, 0, 0},      // plain: no zoom limits, so no zooming
      {1, 40, 0, 1, 0, 0, 0},     // pages of one viewport
      {2, 120, 0, 2, 120, 0, 0},  // pages of the interval
      {7, 50, 0, 0, 0, 0, 0},     // an unknown mode does not page
      {0, 0, 1, 0, 0, 0.5, 4},    // a zoom range
  };
  for (const Case& c : kCases) {
    orv_core::tree::ScrollProps props;
    props.snap_mode = c.snap_mode;
    props.snap_interval = c.interval;
    props.zoom_present = c.zoom_present;
    // The limits are set in every case, so the zeros expected where zoom_present is 0 show that
    // the flag, and not the limits, turns zooming on.
    props.min_zoom = 0.5;
    props.max_zoom = 4;
    backend.dispose_view(backend.create_view("orv.scroll", AnyValue::of(props), 3));
    const auto configure = shim.last("orv_xaml_scroll_configure");
    EXPECT_EQ(configure.integer(3), c.paging) << c.snap_mode;
    EXPECT_EQ(configure.real(4), c.page_size) << c.snap_mode;
    EXPECT_EQ(configure.real(5), c.min_zoom) << c.zoom_present;
    EXPECT_EQ(configure.real(6), c.max_zoom) << c.zoom_present;
  }
}

TEST_F(NativeViews, AFontChangeFitsAShortenedLabelAgain) {
  double advance = 10;
  // Text width is the number of code points times advance. The handler captures advance by
  // reference, so changing it later acts as a change of font.
  shim.on("orv_xaml_label_text_size", [&](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(orv::utf8::count_code_points(*call.text(1))) * advance;
  });
  LabelProps props;
  props.text = "abcdefgh";
  props.lines.truncation = 1;  // cut at the start
  const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 2);
  // The full text needs 80 and has 50, room for five code points. The ellipsis takes one, which
  // leaves the last four letters.
  backend.set_view_frame(label, {0, 0, 50, 20}, std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026efgh");
  advance = 20;  // a larger font
  backend.update_view(label, "orv.label",
                      AnyValue::of(orv_core::tree::LabelUpdate{orv_core::tree::LabelUpdate::Font{props.font}}),
                      std::nullopt);
  // At 20 per code point the same width of 50 holds two, the ellipsis and one letter; a third
  // would need 60. The fit starts from the whole text again and not from the shortened one.
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026h");
  // The full text goes along as the second text, so the label keeps its whole name while it shows
  // a cut one.
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(2), "abcdefgh");
  backend.dispose_view(label);
}

// A label the backend shortens shows less than its text. Measured as shown
// it would be given no more room than that, and a window grown wide again
// would keep it shortened: its natural width is its whole text's.
TEST_F(NativeViews, AShortenedLabelMeasuresAsItsWholeText) {
  using orv_core::layout::Size;
  // What the fake label shows at the moment. The three handlers that set text write it and the
  // measuring handler reads it, so a label measured while shortened really comes out narrower.
  std::string shown;
  const auto width_of = [](std::string_view text) { return 10.0 * orv::utf8::count_code_points(text); };
  shim.on("orv_xaml_label_text_size", [&](orv::testing::FakeCall& call) { call.result = width_of(*call.text(1)); });
  shim.on("orv_xaml_label_set_text_named", [&](orv::testing::FakeCall& call) { shown = *call.text(1); });
  shim.on("orv_xaml_label_set_text", [&](orv::testing::FakeCall& call) { shown = *call.text(1); });
  shim.on("orv_xaml_label_new", [&](orv::testing::FakeCall& call) { shown = *call.text(0); });
  // A negative width in argument 1 means that none was proposed. The measured width and height go
  // out through pointers 3 and 4.
  shim.on("orv_xaml_measure", [&](orv::testing::FakeCall& call) {
    // One line of what the label shows; at a width, cut to that width.
    const double width = width_of(shown);
    *call.pointer<double>(3) = call.real(1) >= 0 ? std::min(call.real(1), width) : width;
    *call.pointer<double>(4) = 20;
  });
  struct Case {
    std::uint8_t truncation;
    std::optional<double> proposal;
    Size size;
  };
  const Case kCases[] = {
      {1, 200, {80, 20}},           // cut at the start, room for all of it again
      {2, std::nullopt, {80, 20}},  // in the middle, no width proposed
      {1, 60, {60, 20}},            // still too narrow: the proposal
      {0, 200, {80, 20}},           // never shortened by the backend
  };
  for (const Case& c : kCases) {
    LabelProps props;
    props.text = "abcdefgh";
    props.lines.truncation = c.truncation;
    const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 2);
    // Shortens the label first: 50 holds five of the eight code points, except with truncation 0,
    // where the backend leaves the text alone.
    backend.set_view_frame(label, {0, 0, 50, 20}, std::nullopt);
    // Measured as shown, the shortened label would come out 50 wide. It must give 80 for the whole
    // text, or 60 when only 60 is proposed.
    EXPECT_EQ(backend.native_size(label, "orv.label", {c.proposal, std::nullopt}), c.size) << int(c.truncation);
    backend.dispose_view(label);
  }
}

// A label shortened at its start or middle shows styled runs whole: no
// later frame, font or line change puts its plain text back in their place.
TEST_F(NativeViews, StyledRunsAreNeverReplacedByTheFittedPlainText) {
  using orv_core::tree::LabelUpdate;
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(orv::utf8::count_code_points(*call.text(1))) * 10;
  });
  // Bold over the first three letters: weight index 6 is the shim's 700.
  orv_spec::StyledRun bold;
  bold.end = 3;
  bold.style.weight = 6;
  const auto update = [&](orv_core::NativeHandle label, LabelUpdate change) {
    backend.update_view(label, "orv.label", AnyValue::of(std::move(change)), std::nullopt);
  };
  LabelProps props;
  props.text = "abcdefgh";
  props.lines.truncation = 1;  // cut at the start
  // Two ways to arrive at a styled label: this one starts plain, is fitted once and gets its runs
  // by an update; the other has them from creation. Both must end up exempt from fitting.
  const orv_core::NativeHandle plain_first = backend.create_view("orv.label", AnyValue::of(props), 2);
  props.runs = {bold};
  const orv_core::NativeHandle styled_first = backend.create_view("orv.label", AnyValue::of(props), 3);
  backend.set_view_frame(plain_first, {0, 0, 50, 20}, std::nullopt);
  update(plain_first, LabelUpdate{LabelUpdate::Styled{"abcdefgh", {bold}}});

  // Counted after the runs are set, so the one fit made while the label was plain is part of the
  // baseline.
  const std::size_t fitted = shim.count("orv_xaml_label_set_text_named");
  for (const orv_core::NativeHandle label : {plain_first, styled_first}) {
    // Narrower than the earlier 50, so a plain label would have to be fitted again here. The font
    // and line updates are two more triggers for a fit, and each must leave the runs in place.
    backend.set_view_frame(label, {0, 0, 40, 20}, std::nullopt);
    update(label, LabelUpdate{LabelUpdate::Font{props.font}});
    update(label, LabelUpdate{LabelUpdate::Lines{props.lines}});
  }
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), fitted);

  update(plain_first, LabelUpdate{LabelUpdate::Text{"12345678"}});  // plain again: fitted at its width
  // Fitted to 40, the last frame's width, which holds the ellipsis and three digits. At the first
  // width of 50 it would show four, so frames set while the label was styled are still remembered.
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(1), "\u2026678");
  EXPECT_EQ(shim.last("orv_xaml_label_set_text_named").text(2), "12345678");
  backend.dispose_view(plain_first);
  backend.dispose_view(styled_first);
}

// Goes through all nine weight indices. The measuring call and the label's font call must carry
// the same weight, or text would be laid out at one width and drawn at another.
TEST_F(NativeViews, TextIsMeasuredAtTheWeightItIsDrawn) {
  for (std::uint8_t weight = 0; weight <= 8; ++weight) {
    LabelProps props;
    props.font.weight = weight;
    backend.dispose_view(backend.create_view("orv.label", AnyValue::of(props), 1));
    orv_core::text::TextFont font;
    font.weight = weight;
    backend.measure_text("Lisbon", 14, AnyValue::of(font));
    EXPECT_EQ(shim.last("orv_xaml_measure_text").integer(2), shim.last("orv_xaml_label_set_font").integer(2))
        << int(weight);
  }
}

// Halves round up, so a width of 100.5 becomes 101 while a height of 50.49 becomes 50.
TEST_F(NativeViews, FramesAreRoundedAndFittedLabelsRefitPastAQuarter) {
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = static_cast<double>(orv::utf8::count_code_points(*call.text(1))) * 10;
  });
  const orv_core::NativeHandle box = backend.create_view("orv.container", AnyValue(), 1);
  backend.set_view_frame(box, {10.4, 20.6, 100.5, 50.49}, std::nullopt);
  const auto geometry = shim.last("orv_xaml_set_geometry");
  EXPECT_EQ(std::vector<std::int64_t>({geometry.integer(1), geometry.integer(2), geometry.integer(3),
                                       geometry.integer(4)}),
            (std::vector<std::int64_t>{10, 21, 101, 50}));
  // Marks the box as a hosted page without building a nav around it. For such a page the height
  // sent is 60, not the 200 asked for. The set is shared state, so it is cleared before the box is
  // disposed.
  winui_state().hosted_pages.borrow_mut()->insert(element_of(box));
  backend.set_view_frame(box, {5, 5, 300, 200}, std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_set_geometry").integer(4), 60);
  winui_state().hosted_pages.borrow_mut()->clear();
  backend.dispose_view(box);

  LabelProps props;
  props.text = "a long enough title";
  props.lines.truncation = 2;  // cut in the middle: the backend fits it
  const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 2);
  backend.set_view_frame(label, {0, 0, 100, 20}, std::nullopt);
  // The title is 19 code points, 190 wide, so the first frame of 100 has already fitted it. The
  // count starts from there.
  const std::size_t fits = shim.count("orv_xaml_label_set_text_named");
  // 0.2 away from the fitted width is within the quarter allowed, so small layout changes cause no
  // new fit.
  backend.set_view_frame(label, {0, 0, 100.2, 20}, std::nullopt);
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), fits);
  // 0.3 from the fitted 100 but only 0.1 from the previous frame. The refit shows that the
  // distance is taken from the width last fitted; taken from the last frame, many small steps
  // could add up unnoticed.
  backend.set_view_frame(label, {0, 0, 100.3, 20}, std::nullopt);
  EXPECT_EQ(shim.count("orv_xaml_label_set_text_named"), fits + 1);
  backend.dispose_view(label);
}

// An animated frame reaches the shim as the same whole numbers as one set at
// once: clamped to the shim's range, and 0 for a value that is not a number.
TEST_F(NativeViews, AnimatedFramesAreRoundedAndClampedAsFramesSetAtOnce) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Covers rounding, NaN, values far beyond the shim's range, both infinities and halves of either
  // sign.
  const orv_core::layout::Rect frames[] = {
      {10.4, 20.6, 100.5, 50.49}, {nan, 0, nan, 40}, {0, 1e12, 80, inf}, {-inf, -1e12, 0.5, -0.5}};
  const orv_core::NativeHandle box = backend.create_view("orv.container", AnyValue(), 1);
  for (const orv_core::layout::Rect& frame : frames) {
    // The frame set at once serves as the reference, so the test needs no copy of the clamping
    // limits. The animated call takes doubles, which must equal these integers exactly.
    backend.set_view_frame(box, frame, std::nullopt);
    const auto at_once = shim.last("orv_xaml_set_geometry");
    backend.set_view_frame(box, frame, orv_spec::Animation{orv_spec::CurveKind::EaseOut, 0, 0, 250});
    const auto animated = shim.last("orv_xaml_set_geometry_animated");
    for (std::size_t i = 1; i <= 4; ++i)
      EXPECT_EQ(animated.real(i), double(at_once.integer(i)))
          << i << " of " << frame.x << " " << frame.y << " " << frame.width << " " << frame.height;
  }
  backend.dispose_view(box);
}

TEST_F(NativeViews, Capabilities) {
  struct Case {
    // Kept as an int so that the table can hold 200, a value outside the named capabilities, which
    // must be answered as unsupported.
    int cap;
    Support support;
  };
  const Case kCases[] = {{static_cast<int>(Cap::Snapshot), Support::Supported},
                         {static_cast<int>(Cap::Cover), Support::Noted},
                         {static_cast<int>(Cap::Lottie), Support::Unsupported},
                         {static_cast<int>(Cap::FieldLabel), Support::Unsupported},
                         {200, Support::Unsupported}};
  for (const Case& c : kCases)
    EXPECT_EQ(winui_capability(static_cast<Cap>(c.cap), false), c.support) << c.cap;
  EXPECT_EQ(backend.capability(Cap::WindowMaterial), Support::Unsupported);
  // The answer changes on the same backend once the shim reports the later build, so the
  // capability is asked for anew each time and not remembered from the first call.
  shim.answer("orv_xaml_later_os_build", 1);
  EXPECT_EQ(backend.capability(Cap::WindowMaterial), Support::Supported);
}

TEST_F(NativeViews, AccessibilityReadBack) {
  const orv_core::NativeHandle box = backend.create_view("orv.container", AnyValue(), 1);
  struct Case {
    std::int32_t role, level;
    std::uint8_t read_role, read_level;
  };
  // Levels are held to 1 to 9, so 0 reads as 1 and 14 as 9. The level counts only for role 5: role
  // 2 with level 3 reads as 1. Role 13 is not known to the tree and reads as 0.
  const Case kCases[] = {{5, 0, 5, 1}, {5, 14, 5, 9}, {13, 0, 0, 1}, {2, 3, 2, 1}};
  for (const Case& c : kCases) {
    // Installed again for each case. It fills the caller's record in place, and strdup gives the
    // name heap storage that lasts beyond the handler.
    shim.on("orv_xaml_query_semantics", [&](orv::testing::FakeCall& call) {
      auto* record = call.pointer<OrvXamlSemantics>(1);
      record->valid = 1;
      record->role = c.role;
      record->heading_level = c.level;
      record->name = strdup("Title");
    });
    const orv_core::AccessibilityDescription read = backend.read_accessibility(box);
    EXPECT_EQ(read.role, c.read_role) << c.role;
    EXPECT_EQ(read.level, c.read_level) << c.level;
    EXPECT_EQ(read.name, "Title");
  }
  backend.dispose_view(box);
}

TEST_F(NativeViews, MonitorsTheShimFilled) {
  // The shim is asked twice: with a null buffer for the number of monitors, then with a buffer to
  // fill. Here it announces two but fills one, as when a display goes away between the calls.
  shim.on("orv_xaml_monitors", [](orv::testing::FakeCall& call) {
    auto* out = call.pointer<OrvXamlMonitor>(0);
    if (out == nullptr) {
      call.result = std::int64_t{2};
      return;
    }
    out[0].width = 1920;
    out[0].scale = 1.5;
    call.result = std::int64_t{1};
  });
  const std::vector<orv_core::Monitor> monitors = backend.monitors();
  // The second answer decides the length. Trusting the first would add a monitor that was not
  // filled in.
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].bounds.width, 1920);
  EXPECT_EQ(monitors[0].scale, 1.5);
}

}  // namespace
}  // namespace orv_toolkit_winui

namespace orv_toolkit_winui {
namespace {

// Runs outside the fixture with a shim and backend of its own. The shim is declared first, so it
// is still there when the backend is destroyed.
TEST(FrameRequests, FramesRunFromTheLoopAndCancelledOnesNever) {
  orv::testing::FakeShim shim;
  WinuiBackend backend{{}};
  std::vector<double> ticks;
  orv_core::FrameRequest first = backend.request_frame(0, [&](double t) { ticks.push_back(t); });
  // Adds 100 to its tick, so if the cancelled callback ran after all, the values would show which
  // one it was.
  orv_core::FrameRequest second = backend.request_frame(0, [&](double t) { ticks.push_back(t + 100); });
  second.cancel();
  EXPECT_EQ(shim.count("orv_xaml_cancel_frame"), 1u);
  // The return value counts the frames that ran: the cancelled request is no longer among them.
  EXPECT_EQ(shim.run_frames(0.5), 1u);
  EXPECT_TRUE(ticks.empty());  // not inside the shim's callback
  // The frame callback only posts the work, and the tick arrives when the loop runs what was
  // posted. It still carries 0.5, the time of the frame.
  shim.run_posted();
  EXPECT_EQ(ticks, (std::vector<double>{0.5}));
  first.cancel();  // already run: nothing to cancel
  EXPECT_EQ(shim.count("orv_xaml_cancel_frame"), 1u);
}


// A container in a window that shows the other theme than the application:
// a change of its background takes that window's colour, and one that
// animates keeps animating rather than jump to its end.
TEST_F(NativeViews, ABackgroundChangeInAWindowOfTheOtherThemeAnimatesToThatThemesColour) {
  // Kept for the whole test, so that the window is dark while the application is light whenever a
  // colour is resolved.
  const testing::DarkWindowInALightApplication dark_window(shim);
  using orv_core::tree::ContainerUpdate;
  using orv_spec::ColorRef;
  using orv_spec::ThemeRole;
  const orv_core::NativeHandle box = backend.create_view("orv.container", AnyValue(), 1);
  orv_spec::Animation fade;
  fade.duration = 250;
  // Taken from the dark palette, the window's. The application's light accent would mean the
  // colour was resolved without regard to the window.
  const std::uint32_t dark_accent = pack_argb(system_palette(true)[ThemeRole::Accent]);
  // An empty Animation stands for a change made at once. That one, too, is expected to go through
  // the colour animation call exactly once.
  for (const orv_core::Animation& animation : {orv_core::Animation(fade), orv_core::Animation()}) {
    SCOPED_TRACE(animation ? "animated" : "at once");
    shim.clear_log();
    backend.update_view(box, "orv.container",
                        AnyValue::of(ContainerUpdate{ContainerUpdate::Background{
                            orv_spec::Paint(ColorRef::role(ThemeRole::Accent))}}),
                        animation);
    EXPECT_EQ(shim.count("orv_xaml_container_animate_color"), 1u);
    EXPECT_EQ(shim.last("orv_xaml_container_animate_color").integer(1), dark_accent);
    // A plain background set next to the animation would put the final colour in place
    // immediately.
    EXPECT_EQ(shim.count("orv_xaml_container_set_background"), 0u) << "the animation is cut short";
  }
  backend.dispose_view(box);
}

// A cover's content is built apart from the window: once the cover shows
// over a window of the other theme than the application, the content's
// colours are that window's.
TEST_F(NativeViews, ACoverShownOverAWindowOfTheOtherThemeTakesThatTheme) {
  const testing::DarkWindowInALightApplication dark_window(shim);
  using orv_spec::ThemeRole;
  // Has to be in force while the label is created and attached, so that its first colour is chosen
  // without a window to take the theme from.
  shim.answer("orv_xaml_element_window", 0);  // apart from any window
  const orv_core::NativeHandle cover = backend.create_view("orv.cover", AnyValue(), 7);
  LabelProps props;
  props.text = "Lisbon";
  props.color = orv_spec::ColorRef::role(ThemeRole::PrimaryText);
  const orv_core::NativeHandle label = backend.create_view("orv.label", AnyValue::of(props), 8);
  backend.attach_native(cover, label, 0);
  // From here on the elements report a window, as they do once the cover sits in the window's
  // layer.
  shim.answer("orv_xaml_element_window", 1);
  // Drops the colour set at creation, so the count below sees only the recolouring that Show
  // causes.
  shim.clear_log();
  backend.update_view(cover, "orv.cover", AnyValue::of(orv_core::tree::CoverUpdate{orv_core::tree::CoverUpdate::Show{}}),
                      std::nullopt);
  // Exactly one call: the label takes the window's dark text colour once, with no step through
  // another colour.
  ASSERT_EQ(shim.count("orv_xaml_label_set_color"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_label_set_color").integer(1), pack_argb(system_palette(true)[ThemeRole::PrimaryText]));
  // Taken down in reverse order of building: hidden first, then the label detached, then both
  // views disposed.
  backend.update_view(cover, "orv.cover", AnyValue::of(orv_core::tree::CoverUpdate{orv_core::tree::CoverUpdate::Hide{}}),
                      std::nullopt);
  backend.detach_native(cover, label);
  backend.dispose_view(label);
  backend.dispose_view(cover);
}
}  // namespace
}  // namespace orv_toolkit_winui
