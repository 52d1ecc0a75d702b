/*
 * Checks decorators that act on a piece's node: accessibility, ids, links, taps, drags, press
 * state and context menus. Results show up in the props and calls the backend recorded, and in the
 * signals or locals that handlers write when PieceHarness::send raises an event. Recorded calls
 * add up over a harness, so tests compare counts before and after a step, or count for one node.
 * The context menu tests fetch the menu function from the tree and call it themselves, using
 * signals made in the builder to see when a scope is gone.
 */
#include "orv/pieces/decorators/node_decorators.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization_ui/app_locale.hpp"
#include "orv/localization_ui/localized_text.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::decorators {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using leaves::LabelPiece;
using orv_core::tree::AnyValue;
using orv_reactive::Scope;
using orv_reactive::Signal;
using orv_spec::AccessRole;
using testing::on_fresh_thread;
using testing::PieceHarness;

// Counts the calls for all nodes together, so it is compared before and after a single write.
std::size_t accessibility_calls(const PieceHarness& h) {
  return h.backend->calls_of("set_accessibility").size();
}

// A node without accessibility props reads as one with default props. The fallback is static
// because the function returns a reference, which must outlive the call.
const orv_spec::NodeProps& accessibility_of(const PieceHarness& h, NodeId node) {
  static const orv_spec::NodeProps none;
  const auto& props = h.backend->view(h.handle(node)).accessibility;
  return props ? *props : none;
}

TEST(NodeDecorators, AccessibilityGoesToTheRedirectTargetAndTheBuildAnswersThePiece) {
  on_fresh_thread([] {
    PieceHarness h;
    NodeId control;
    // A piece of two nodes: build answers the outer container, while the redirect sends
    // decorations on to the label inside. The label's id leaves through the pointer, since build
    // returns only the row.
    struct Composed {
      NodeId* control;
      NodeId build(BuildCtx ctx) && {
        const NodeId row = build_native_node(ctx, "orv.container", AnyValue::of(tree::ContainerProps{}));
        *control = LabelPiece("inside").build({row});
        // The redirect is in place before build returns, and so before the role and the id are
        // applied to the row.
        shell::with_tree([&](tree::NodeOps& t) { t.set_redirect(row, *control); });
        return row;
      }
    };
    const NodeId row = dress(Composed{&control})
                           .wrap(accessibility_role(AccessRole::Heading, 2))
                           .id("trip_title")
                           .build(h.root_ctx());
    EXPECT_EQ(h.element_id(control), "trip_title") << "the id follows the redirect too";
    EXPECT_EQ(h.kind(row), "orv.container");
    EXPECT_EQ(accessibility_of(h, control).role, AccessRole::Heading);
    EXPECT_EQ(accessibility_of(h, control).role_detail, 2);
    EXPECT_EQ(accessibility_of(h, row).role, AccessRole::None);

    const NodeId plain = dress(LabelPiece("plain")).accessibility_label("Name").build(h.root_ctx());
    EXPECT_EQ(accessibility_of(h, plain).label, orv_spec::TextValue("Name"));
  });
}

// The city text differs between the languages and the save text is the same in both, so one locale
// change gives one changed and one unchanged label.
constexpr orv_localization::Catalog kCatalogs[] = {
    {"fr", "city = Ville\nsave = Enregistrer\n"},
    {"de", "city = Stadt\nsave = Enregistrer\n"},
};

TEST(NodeDecorators, ALocaleChangeRemergesOnlyTheLabelsWhoseTextChanged) {
  on_fresh_thread([] {
    PieceHarness h;
    orv_localization_ui::bind_app_locale("fr", kCatalogs);
    orv_localization::current_locale_signal().set("fr");
    auto localized = [](const char* id) {
      // The text object is made once; the computed source resolves it again each time it runs,
      // which lets the label follow the locale.
      auto text = orv_localization_ui::LocalizedText::create(id);
      return TextSource::computed([text] { return text.resolve(); });
    };
    const NodeId city = dress(LabelPiece("c")).accessibility_label(localized("city")).build(h.root_ctx());
    // The node's id is not kept. It only has to exist, so that a needless merge of its unchanged
    // label would raise the count by 2 instead of 1.
    dress(LabelPiece("s")).accessibility_label(localized("save")).build(h.root_ctx());
    EXPECT_EQ(accessibility_of(h, city).label, orv_spec::TextValue("Ville"));
    const std::size_t before = accessibility_calls(h);
    PieceHarness::write(orv_localization::current_locale_signal(), std::string("de"));
    EXPECT_EQ(accessibility_calls(h), before + 1) << "only the label whose text changed";
    EXPECT_EQ(accessibility_of(h, city).label, orv_spec::TextValue("Stadt"));
  });
}

TEST(NodeDecorators, AFlagStateFollowsItsSourceOnlyWhenItChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    auto selected = Signal<std::uint8_t>::create(0);
    AccessibilitySpec spec;
    spec.first_state = FlagSource::computed([selected] { return selected.get(); });
    const NodeId node = dress(LabelPiece("x")).accessibility(std::move(spec)).build(h.root_ctx());
    EXPECT_EQ(accessibility_of(h, node).tri_state_a, 0);
    const std::size_t before = accessibility_calls(h);
    // Writing the value the signal already has must send nothing; the step from 0 to 1 is what
    // reaches the node.
    PieceHarness::write(selected, std::uint8_t{0});
    EXPECT_EQ(accessibility_calls(h), before);
    PieceHarness::write(selected, std::uint8_t{1});
    EXPECT_EQ(accessibility_of(h, node).tri_state_a, 1);
  });
}

// Computed sources whose values hold still while the node is built add no
// props call to the one merge a node of fixed sources takes.
TEST(NodeDecorators, ComputedSourcesSendNothingMoreWhenBuilt) {
  on_fresh_thread([] {
    PieceHarness h;
    auto calls_on = [&](NodeId node) {
      return h.backend->calls_of("set_accessibility(" + std::to_string(h.handle(node)) + ")").size();
    };
    auto spec_of = [](bool computed) {
      auto text = [computed](std::string value) {
        return computed ? TextSource::computed([value] { return value; }) : TextSource(std::string_view(value));
      };
      AccessibilitySpec spec;
      spec.label = text("Ville");
      spec.value = text("12");
      spec.hint = text("Opens the city");
      spec.first_state = computed ? FlagSource::computed([] { return std::uint8_t{1}; }) : FlagSource(std::uint8_t{1});
      return spec;
    };
    const NodeId fixed = dress(LabelPiece("x")).accessibility(spec_of(false)).build(h.root_ctx());
    const NodeId computed = dress(LabelPiece("y")).accessibility(spec_of(true)).build(h.root_ctx());
    // The fixed node supplies the expected number, so no count is written here. The values checked
    // next rule out a computed node that sent as little because its sources were never applied.
    EXPECT_EQ(calls_on(computed), calls_on(fixed));
    EXPECT_EQ(accessibility_of(h, computed).hint, orv_spec::TextValue("Opens the city"));
    EXPECT_EQ(accessibility_of(h, computed).tri_state_a, 1);
  });
}

// The node's view answers the first props it is given with an event whose
// handler moves the label and the state on: the node must end up with the
// values they moved to, not keep the first ones.
TEST(NodeDecorators, SourcesThatMoveOnWhileTheirFirstValuesAreMergedAreFollowed) {
  on_fresh_thread([] {
    PieceHarness h;
    auto label = Signal<std::string>::create("Ville");
    auto state = Signal<std::uint8_t>::create(0);
    const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", AnyValue{});
    // The handler writes constants, so if a recomputed state arms the view again and a second
    // event follows, the signals are only given the same values once more.
    bind_node_handler(reporter, [=](const NativeEvent&) {
      label.set("Stadt");
      state.set(1);
    });
    // Once armed, this raises an event on the reporter at the next set_accessibility call. It must
    // be declared before the spec's source, which captures it by reference.
    testing::EventOnNextCall view(h, "set_accessibility", reporter);
    AccessibilitySpec spec;
    // Read first while the decorator makes its patch, just before the merge.
    spec.first_state = FlagSource::computed([state, &view] {
      view.arm();
      return state.get();
    });
    spec.label = TextSource::computed([label] { return label.get(); });
    const NodeId node = dress(LabelPiece("x")).accessibility(std::move(spec)).build(h.root_ctx());
    EXPECT_TRUE(view.raised()) << "the merge raised the event";
    EXPECT_EQ(accessibility_of(h, node).label, orv_spec::TextValue("Stadt"));
    EXPECT_EQ(accessibility_of(h, node).tri_state_a, 1);
  });
}

// One link and what a tap on it must lead to: routed lists what reaches route_url, opened what the
// shell captured as opened. A link such as #trip is routed without its #, an https address is
// opened whole, and a file: or empty link leads to neither.
struct LinkCase {
  const char* link;
  std::vector<std::string> routed;
  std::vector<std::string> opened;
};

TEST(NodeDecorators, ALinkLabelWithoutNativeLinksFollowsItsLinkSafelyOnATap) {
  const LinkCase cases[] = {
      {"#trip", {"trip"}, {}},
      {"https://x.example", {}, {"https://x.example"}},
      {"file:/etc/passwd", {}, {}},
      {"", {}, {}},
  };
  for (const LinkCase& c : cases) {
    on_fresh_thread([&c] {
      PieceHarness h;
      // Set before the label is built, so that the build already meets a backend without native
      // links.
      h.backend->set_capability(orv_core::Cap::TextLinks, orv_core::Support::Unsupported);
      shell::set_url_capture(1);
      std::vector<std::string> routed;
      shell::start_services().route_url = [&](std::string_view url) {
        routed.emplace_back(url);
        return true;
      };
      const NodeId label = h.build(LabelPiece("Terms").link(c.link));
      EXPECT_EQ(h.kind(label), "orv.label") << "the decorators add no node";
      EXPECT_EQ(h.children(h.root), std::vector<NodeId>{label});
      // This holds for every case: a label whose link leads nowhere still has the button role and
      // one gesture, and only its tap has no result.
      EXPECT_EQ(accessibility_of(h, label).role, AccessRole::Button);
      EXPECT_EQ(h.backend->calls_of("enable_gesture").size(), 1u);
      PieceHarness::send(label, event_kind::tap, AnyValue::of(orv_geometry::Point{1, 1}));
      EXPECT_EQ(routed, c.routed) << c.link;
      EXPECT_EQ(shell::captured_urls().value_or(std::vector<std::string>{}), c.opened) << c.link;
      // The callback refers to the local routed, so it must be removed before this lambda ends.
      // The checks above are EXPECTs, which carry on after a failure; a failing ASSERT would skip
      // this line.
      shell::start_services().route_url = nullptr;
    });
  }
}

TEST(NodeDecorators, PressAndMenuTapsWriteTheirSignals) {
  on_fresh_thread([] {
    PieceHarness h;
    auto pressed = Signal<bool>::create(false);
    int writes = 0;
    // Counts the effect's runs: one when it is created, one for the change to true and one for the
    // change back to false, 3 in all.
    orv_reactive::Effect::create([&] { pressed.get(); ++writes; });
    const NodeId button = dress(LabelPiece("b")).wrap(press_state(pressed)).build(h.root_ctx());
    auto press = [&](bool down) {
      PieceHarness::send(button, event_kind::press, AnyValue::of(tree::PressEvent{{1, 1}, down}));
    };
    press(true);
    press(true);
    EXPECT_TRUE(pressed.get_untracked());
    press(false);
    EXPECT_EQ(writes, 3) << "the repeated press was neither written nor notified";

    auto open_menu = Signal<std::optional<std::string>>::create(std::string("menu"));
    std::vector<std::string> log;
    // The action notes whether the menu was still open when it ran, which pins the order: the
    // item's tap clears open_menu first and runs the action after.
    const std::uint64_t action = orv_core::menu::register_action([&] {
      log.push_back(open_menu.get_untracked() ? "action with the menu open" : "action after closing");
    });
    const NodeId item = dress(LabelPiece("i")).wrap(menu_item_tap(open_menu, action)).build(h.root_ctx());
    PieceHarness::send(item, event_kind::click);
    EXPECT_TRUE(log.empty()) << "only a tap counts";
    PieceHarness::send(item, event_kind::tap, AnyValue::of(orv_geometry::Point{}));
    EXPECT_EQ(log, std::vector<std::string>{"action after closing"});

    // The item's tap has closed the menu; without opening it again the last check would pass even
    // if the backdrop did nothing.
    open_menu.set(std::string("menu"));
    const NodeId backdrop = dress(LabelPiece("d")).wrap(dismiss_on_tap(open_menu)).build(h.root_ctx());
    PieceHarness::send(backdrop, event_kind::tap, AnyValue::of(orv_geometry::Point{}));
    EXPECT_EQ(open_menu.get_untracked(), std::nullopt);
  });
}

TEST(NodeDecorators, GesturesAndIdsLandOnThePiecesNode) {
  on_fresh_thread([] {
    PieceHarness h;
    std::vector<std::uint8_t> kinds;
    const NodeId node = dress(LabelPiece("map"))
                            .on_drag([&](const NativeEvent& e) { kinds.push_back(e.kind); }, 2)
                            .wrap(element_id("destination_map"))
                            .build(h.root_ctx());
    EXPECT_EQ(h.element_id(node), "destination_map");
    EXPECT_EQ(h.backend->calls_of("set_drag_axis").size(), 0u) << "a free axis sets none";
    dress(LabelPiece("row")).on_drag([](const NativeEvent&) {}, 1).build(h.root_ctx());
    // The count goes on from the free drag's 0, so 1 means that the drag limited to axis 1 set its
    // axis once.
    EXPECT_EQ(h.backend->calls_of("set_drag_axis").size(), 1u);
    PieceHarness::send(node, event_kind::drag, AnyValue::of(tree::DragEvent{{1, 1}, {4, 0}, 0}));
    EXPECT_EQ(kinds, std::vector<std::uint8_t>{event_kind::drag});

    int taps = 0;
    const NodeId tapped = dress(LabelPiece("t")).on_tap([&] { ++taps; }).build(h.root_ctx());
    PieceHarness::send(tapped, event_kind::long_press, AnyValue::of(orv_geometry::Point{}));
    PieceHarness::send(tapped, event_kind::tap, AnyValue::of(orv_geometry::Point{}));
    EXPECT_EQ(taps, 1) << "a tap handler hears taps only";
  });
}

TEST(NodeDecorators, EachContextMenuLivesUntilTheNextIsBuilt) {
  on_fresh_thread([] {
    PieceHarness h;
    std::vector<Signal<int>> made;
    const Scope scope = Scope::new_child();
    // Building inside the scope ties the context menu to it, so disposing the scope later ends the
    // last menu too.
    const NodeId node = orv_reactive::with_scope(scope, [&] {
      return dress(LabelPiece("row"))
          .context_menu_fn([&] {
            // Marks the menu's lifetime: the signal belongs to the scope that is current while the
            // builder runs, and try_get answers nullopt once that scope is gone.
            made.push_back(Signal<int>::create(1));
            return tree::MenuItems{};
          })
          .build(h.root_ctx());
    });
    EXPECT_EQ(h.kind(node), "orv.label");
    EXPECT_EQ(h.dump(h.children(h.root)[0]), "orv.layout(wrapper)\n  orv.label\n")
        << "the wrapper node sits under the parent";
    auto request = [&] {
      // The menu function is fetched inside with_tree but called after it, so the builder does not
      // run during the tree access. A failed ASSERT leaves only this lambda; the size check after
      // both requests then catches it.
      auto menu = shell::with_tree([&](tree::NodeOps& t) { return t.context_menu_for(node); });
      ASSERT_TRUE(menu && *menu);
      (**menu)();
    };
    request();
    request();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].try_get(), std::nullopt) << "the first menu's scope went with the second";
    EXPECT_EQ(made[1].try_get(), 1);
    scope.dispose();
    EXPECT_EQ(made[1].try_get(), std::nullopt) << "the last one goes with the build's scope";
  });
}

TEST(NodeDecorators, AContextMenuWhoseBuilderFaultsLeavesNothingBehind) {
  on_fresh_thread([] {
    PieceHarness h;
    std::vector<Signal<int>> made;
    const NodeId node = dress(LabelPiece("row"))
                            .context_menu_fn([&]() -> tree::MenuItems {
                              made.push_back(Signal<int>::create(1));
                              throw std::runtime_error("menu model changed");
                            })
                            .build(h.root_ctx());
    auto menu = shell::with_tree([&](tree::NodeOps& t) { return t.context_menu_for(node); });
    ASSERT_TRUE(menu && *menu);
    // The exception reaches whoever asked for the menu and is not turned into an empty one.
    EXPECT_THROW((**menu)(), std::runtime_error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].try_get(), std::nullopt) << "the failed menu's scope is gone";
  });
}

TEST(NodeDecorators, AContextMenuRequestedAfterItsScopeWentBuildsNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    int builds = 0;
    const Scope scope = Scope::new_child();
    const NodeId node = orv_reactive::with_scope(scope, [&] {
      return dress(LabelPiece("row"))
          .context_menu_fn([&] {
            ++builds;
            return tree::MenuItems(1);
          })
          .build(h.root_ctx());
    });
    auto request = [&] {
      auto menu = shell::with_tree([&](tree::NodeOps& t) { return t.context_menu_for(node); });
      // This is an EXPECT because the lambda returns a value, which the plain return in ASSERT
      // does not allow. The next line therefore tests the menu again before calling it.
      EXPECT_TRUE(menu && *menu);
      return menu && *menu ? (**menu)() : tree::MenuItems{};
    };
    EXPECT_EQ(request().size(), 1u);
    scope.dispose();
    // After the dispose the node still has a menu function, and request calls it; that function
    // itself answers with no items.
    EXPECT_TRUE(request().empty()) << "the gone piece's menu has no items";
    EXPECT_EQ(builds, 1) << "and its builder does not run";
  });
}

}  // namespace
}  // namespace orv_pieces::decorators
