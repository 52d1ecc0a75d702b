/*
 * Checks the toolbar model and how it is kept in step with a native toolbar. Registrations,
 * relabels, updates and events change the model; a synchronisation sends the difference from what
 * was sent before to the tree, where ToolbarRecorder stores it for the tests to read. Registering
 * already sends, so Installed has to exist before the first registration. The native side knows
 * items by native ids, which the model leads back to actions. The later tests cover changes and
 * requests that arrive while a synchronisation is still running.
 */
#include "orv/core/toolbar/toolbar_model.hpp"

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/toolbar/toolbar_sync.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/ui_loop.hpp"
#include "support/fresh_thread.hpp"
#include "support/null_node_ops.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::toolbar {
namespace {

using orv_core::testing::on_fresh_thread;

// These stand for the root nodes of two windows. The recorder reports kMain as the main root,
// which is where items go when neither a scope nor a current window says otherwise.
constexpr NodeId kMain{1, 1};
constexpr NodeId kOther{1, 2};

// Records what the synchronisation sends; windows without a native toolbar
// refuse the ops.
struct ToolbarRecorder : orv_core::testing::NullNodeOps {
  NodeId main_root() const override { return kMain; }
  std::uint32_t set_toolbar_items(NodeId node, tree::ToolbarItems items) override {
    // Returning 0 tells the synchronisation that the ops were not taken. Refused ops are not
    // recorded either, so sent_ops lists what a native toolbar accepted.
    if (!has_toolbar) return 0;
    sent_ops.emplace_back(node, *items.get_if<ToolbarOps>());
    // The exchange empties on_ops before the call, so a hook that leads to more ops does not start
    // itself again.
    if (on_ops) std::exchange(on_ops, nullptr)();
    return 1;
  }
  bool set_toolbar(NodeId node, tree::ToolbarModel update) override {
    // An update is recorded even when it is refused, unlike the ops above.
    sent_updates.emplace_back(node, *update.get_if<ToolbarItemUpdate>());
    return has_toolbar;
  }
  bool has_toolbar = true;
  // Run once, at the next ops: what the pump after them would run.
  std::function<void()> on_ops;
  std::vector<std::pair<NodeId, ToolbarOps>> sent_ops;
  std::vector<std::pair<NodeId, ToolbarItemUpdate>> sent_updates;
};

// Puts the recorder into the core state for the length of a test. The destructor body runs before
// the member ops is destroyed, so the core state never points at a recorder that is gone.
struct Installed {
  Installed() { shell::core_state().tree.borrow_mut()->tree = &ops; }
  ~Installed() { shell::core_state().tree.borrow_mut()->tree = nullptr; }
  ToolbarRecorder ops;
};

// An action of 0 means the item has none, and it then gets no native id.
ToolbarItem item(std::string id, std::uint64_t action = 0) {
  ToolbarItem made;
  made.id = std::move(id);
  made.action = action;
  return made;
}

const ToolbarTarget kOwner{ToolbarTarget::Tag::Owner, NodeId{1, 9}};

// The guard opens a scope when built and closes it when destroyed, so the innermost one answers.
// With none open, the node falls back to the main root, with false beside it to tell that from a
// real scope, the window to the main one and the style to 0.
TEST(ToolbarScope, NestedScopesAndTheFallback) {
  on_fresh_thread([] {
    Installed installed;
    EXPECT_EQ(toolbar_scope_node(), std::pair(false, kMain));
    toolbar_scope_pop();  // empty: nothing
    {
      ToolbarScopeGuard outer({NodeId{1, 5}, kOther, nullptr, nullptr, 2});
      {
        ToolbarScopeGuard inner({NodeId{1, 6}, kOther, nullptr, nullptr, 255});
        EXPECT_EQ(toolbar_scope_style(), 255);
      }
      EXPECT_EQ(toolbar_scope_node(), std::pair(true, NodeId{1, 5}));
      EXPECT_EQ(toolbar_scope_style(), 2);
      EXPECT_EQ(toolbar_scope_window(), kOther);
    }
    EXPECT_EQ(toolbar_scope_window(), kMain);
    EXPECT_EQ(toolbar_scope_style(), 0);
  });
}

// Unwinding destroys the guard. A scope left open would catch whatever this thread registers
// afterwards.
TEST(ToolbarScope, AFaultWhileBuildingClosesTheScope) {
  on_fresh_thread([] {
    Installed installed;
    try {
      ToolbarScopeGuard scope({NodeId{1, 5}, kOther, nullptr, nullptr, 1});
      throw std::runtime_error("build failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(toolbar_scope_node().first);
  });
}

// The first item of each id stays, in the original order. Seven items with three repeats leave
// four items and three warnings, which come in the order the repeats are met: a, b, then the
// quoted id.
TEST(Toolbar, RepeatedIdsKeepTheFirstAndWarnPerRepeat) {
  orv::testing::LogCapture log;
  ToolbarItems kept = toolbar_drop_repeated_ids(
      {item("a"), item("b"), item("a"), item("c"), item("b"), item("quo\"te"), item("quo\"te")});
  std::vector<std::string> ids;
  for (const ToolbarItem& i : kept) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "quo\"te"}));
  const auto warnings = log.messages("orv_core::toolbar");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0],
            "toolbar item id \"a\" appears twice in one window's bar; only the first is shown "
            "(docs/toolbars.md: ids are unique within a bar)");
  // The id is escaped inside its quotes, so a quote within it can't be taken for its end.
  EXPECT_NE(warnings[2].find("\"quo\\\"te\""), std::string::npos);
}

// An item with an action is sent with a native id in place of the action id, and that id leads
// back to the action. It is found by window and item id, so a relabel leaves it as it was and the
// native toolbar can go on using it.
TEST(Toolbar, RegistrationGoesToTheMainWindowWithStableNativeIds) {
  on_fresh_thread([] {
    Installed installed;
    const std::uint64_t action = menu::register_action([] {});
    const std::uint64_t registration = toolbar_register(kOwner, {item("save", action), item("x")});
    ASSERT_EQ(installed.ops.sent_ops.size(), 1u);
    const auto& [window, ops] = installed.ops.sent_ops[0];
    EXPECT_EQ(window, kMain);
    ASSERT_EQ(ops.size(), 2u);
    const std::uint64_t native = std::get<InsertOp>(ops[0]).item.action;
    EXPECT_NE(native, action) << "a native id of its own";
    EXPECT_EQ(toolbar_action_for_native(native), action);
    EXPECT_EQ(std::get<InsertOp>(ops[1]).item.action, 0u) << "no action, no native id";

    // Labels match items by position. One entry for two items relabels save and leaves x alone,
    // hence a single update.
    toolbar_relabel(registration, {{"Save", "Save the trip"}});
    ASSERT_EQ(installed.ops.sent_updates.size(), 1u) << "a label change is an update";
    EXPECT_EQ(installed.ops.sent_ops.size(), 1u);
    EXPECT_EQ(toolbar_native_id(kMain, "save"), native);
  });
}

// Labels go out as updates; a new icon name replaces the item on the bar.
// Items past the labels, tooltips and items given no icon name stay.
TEST(Toolbar, SetLabelsRelabelsInPlaceAndReinsertsANewIcon) {
  on_fresh_thread([] {
    Installed installed;
    ToolbarItem pin = item("pin");
    pin.tooltip = "Keep the trip";
    ToolbarItem share = item("share");
    share.icon = menu::SymbolIcon{3};
    const std::uint64_t registration = toolbar_register(kOwner, {pin, share, item("tail")});
    // Dropping the ops of the registration makes the counts below cover the relabelling alone.
    installed.ops.sent_ops.clear();

    toolbar_set_labels(registration, {{"Pin", "pin-filled"}, {"Share", std::nullopt}});
    // The expected item starts as a copy of pin, so the check also shows that the tooltip survives
    // the reinsertion.
    ToolbarItem shown_pin = pin;
    shown_pin.label = "Pin";
    shown_pin.icon = menu::NamedIcon{"pin-filled"};
    ASSERT_EQ(installed.ops.sent_ops.size(), 1u);
    EXPECT_EQ(installed.ops.sent_ops[0].second, (ToolbarOps{RemoveOp{"pin"}, InsertOp{shown_pin, 0}}));
    // The new label of pin travels inside its insert, so share is the one item that needs an
    // update.
    ASSERT_EQ(installed.ops.sent_updates.size(), 1u);
    const ToolbarItemUpdate& relabelled = installed.ops.sent_updates[0].second;
    EXPECT_EQ(relabelled.id, "share");
    EXPECT_EQ(std::get<SetLabel>(relabelled.change).label, "Share");
    const ToolbarItems all = toolbar_all_items();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].icon, ToolbarIcon{menu::SymbolIcon{3}});
    // Two labels were given for three items, so the last one keeps its empty label.
    EXPECT_EQ(all[2].label, "");
  });
}

// The function given with a registration is asked again at each synchronisation. Changing shown
// sends nothing by itself; the toolbar_sync call after it notices and removes the item.
TEST(Toolbar, HiddenRegistrationsLeaveTheBar) {
  on_fresh_thread([] {
    Installed installed;
    bool shown = true;
    toolbar_register(kOwner, {item("a")}, std::make_shared<const std::function<bool()>>([&] {
                       return shown;
                     }));
    shown = false;
    toolbar_sync();
    ASSERT_EQ(installed.ops.sent_ops.size(), 2u);
    EXPECT_EQ(installed.ops.sent_ops[1].second, (ToolbarOps{RemoveOp{"a"}}));
  });
}

// A refused send must not be remembered as shown. Otherwise the second synchronisation would find
// no difference, and a toolbar that appears later would stay empty.
TEST(Toolbar, WithoutANativeToolbarNothingCountsAsSent) {
  on_fresh_thread([] {
    Installed installed;
    installed.ops.has_toolbar = false;
    toolbar_register(kOwner, {item("a"), item("b")});
    installed.ops.has_toolbar = true;
    toolbar_sync();
    ASSERT_EQ(installed.ops.sent_ops.size(), 1u);
    EXPECT_EQ(installed.ops.sent_ops[0].second.size(), 2u) << "everything inserted at last";
  });
}

// Menu entries have no ids of their own, so they are addressed by the item's id and their
// positions: m/0 is the first command and m/2/0 the first child of the submenu. The separator at 1
// takes up a position too.
TEST(Toolbar, MenuEntriesGetSubIds) {
  on_fresh_thread([] {
    Installed installed;
    menu::MenuCommand command;
    command.action = menu::register_action([] {});
    ToolbarItem menu_item = item("m");
    menu_item.kind = MenuKind{{menu::MenuItem::command(command), menu::MenuItem::separator(),
                               menu::MenuItem::submenu("c", {menu::MenuItem::command(command)})}};
    toolbar_register(kOwner, {menu_item});
    const std::uint64_t first = toolbar_native_id(kMain, "m/0");
    const std::uint64_t nested = toolbar_native_id(kMain, "m/2/0");
    EXPECT_EQ(toolbar_action_for_native(first), command.action);
    EXPECT_EQ(toolbar_action_for_native(nested), command.action);
    const auto& sent = std::get<InsertOp>(installed.ops.sent_ops[0].second[0]).item;
    const auto& entries = std::get<MenuKind>(sent.kind).entries;
    // What is sent carries native ids in the nested commands as well, at every depth shown here,
    // so a click on an entry can be led back to its action.
    EXPECT_EQ(entries[0].as_command()->action, first);
    EXPECT_EQ(entries[2].as_submenu()->children[0].as_command()->action, nested);
  });
}

// The event changes the item in the model and also what counts as sent. If the model alone
// changed, the next synchronisation would find a difference and send the user's own change back to
// the toggle.
TEST(Toolbar, ToggleEventUpdatesEverythingAndSendsNothing) {
  on_fresh_thread([] {
    Installed installed;
    std::vector<bool> seen;
    ToolbarItem toggle = item("t", register_toolbar_action([&](const ToolbarEvent& event) {
      seen.push_back(std::get<Toggled>(event).on);
    }));
    toggle.kind = ToggleKind{false};
    toolbar_register(kOwner, {toggle});
    const std::uint64_t native = toolbar_native_id(kMain, "t");
    toolbar_event(native, Toggled{true});
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(std::get<ToggleKind>(toolbar_all_items()[0].kind).checked);
    toolbar_sync();
    // This one is the insert from the registration.
    EXPECT_EQ(installed.ops.sent_ops.size(), 1u);
    EXPECT_TRUE(installed.ops.sent_updates.empty()) << "the native toggle already shows it";
  });
}

// Submitted tells that the user confirmed the search; it does not store its text. The field keeps
// pa although the event carries paris.
TEST(Toolbar, SubmittedChangesNoItemButCallsTheAction) {
  on_fresh_thread([] {
    Installed installed;
    int submitted = 0;
    ToolbarItem search = item("s", register_toolbar_action([&](const ToolbarEvent&) { ++submitted; }));
    search.kind = SearchFieldKind{"pa", "", {}};
    toolbar_register(kOwner, {search});
    toolbar_event(toolbar_native_id(kMain, "s"), Submitted{"paris"});
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(std::get<SearchFieldKind>(toolbar_all_items()[0].kind).text, "pa");
  });
}

TEST(Toolbar, AButtonCommandReachesItsActionThroughTheMenuDispatch) {
  on_fresh_thread([] {
    Installed installed;
    int clicks = 0;
    toolbar_register(kOwner, {item("save", menu::register_action([&] { ++clicks; }))});
    // The menu dispatch gets the native id here, not the action id, so it has to resolve toolbar
    // ids as well as menu actions.
    menu::dispatch_menu_action(toolbar_native_id(kMain, "save"));
    EXPECT_EQ(clicks, 1);
  });
}

// Emptying a registration releases its actions, but an action that another registration uses has
// to survive. Item c still holds shared, while own was used by b alone, so own is the one
// forgotten.
TEST(Toolbar, DroppedActionsAreForgottenUnlessStillUsed) {
  on_fresh_thread([] {
    Installed installed;
    const std::uint64_t shared = menu::register_action([] {});
    const std::uint64_t own = menu::register_action([] {});
    const std::uint64_t first = toolbar_register(kOwner, {item("a", shared), item("b", own)});
    toolbar_register(kOwner, {item("c", shared)});
    toolbar_set_items(first, {});
    EXPECT_NE(menu::menu_action_get(shared), nullptr);
    EXPECT_EQ(menu::menu_action_get(own), nullptr);
  });
}

// Without an open scope, the current window decides where a registration goes. Forgetting that
// window drops its items and its native ids, and asking again for the same window and item gives a
// different id. A late event with the old id therefore can't be taken for one from a new item.
TEST(Toolbar, ForgettingAWindowGivesItsNextItemsNewNativeIds) {
  on_fresh_thread([] {
    Installed installed;
    set_current_window(kOther);
    toolbar_register(kOwner, {item("a", menu::register_action([] {}))});
    const std::uint64_t before = toolbar_native_id(kOther, "a");
    toolbar_forget_window(kOther);
    EXPECT_TRUE(toolbar_all_items().empty());
    EXPECT_NE(toolbar_native_id(kOther, "a"), before);
    set_current_window(std::nullopt);
  });
}

TEST(Toolbar, SetItemUpdatesTheOwnersItemsAndTheNativeToolbar) {
  on_fresh_thread([] {
    Installed installed;
    toolbar_register(kOwner, {item("a")});
    // The update changes the model and goes to the native toolbar at once, and it then counts as
    // sent. Without that last step the toolbar_sync below would send it a second time.
    toolbar_set_item(kOwner, {"a", SetEnabled{false}});
    toolbar_set_item({ToolbarTarget::Tag::Owner, NodeId{1, 77}}, {"a", SetEnabled{true}});
    ASSERT_EQ(installed.ops.sent_updates.size(), 1u) << "an unknown owner changes nothing";
    EXPECT_FALSE(toolbar_all_items()[0].enabled);
    toolbar_sync();
    EXPECT_EQ(installed.ops.sent_updates.size(), 1u) << "already sent";
  });
}

// An owner with items in two windows: the native update goes to the window
// of its latest registration, whichever order the windows come in.
TEST(Toolbar, SetItemOfAnOwnerInTwoWindowsUpdatesItsLatestRegistrationsWindow) {
  // Both orders are run, so code that simply preferred the main window, or the other one, would
  // fail one of them.
  for (const auto& [first, second] : {std::pair{kMain, kOther}, std::pair{kOther, kMain}}) {
    on_fresh_thread([&, first = first, second = second] {
      Installed installed;
      for (NodeId window : {first, second}) {
        // The guard ends with each turn of the loop, so the two registrations share an owner and
        // an item id but belong to different windows.
        ToolbarScopeGuard scope({NodeId{1, 5}, window, nullptr, nullptr, 1});
        toolbar_register(kOwner, {item("a")});
      }
      toolbar_set_item(kOwner, {"a", SetEnabled{false}});
      ASSERT_EQ(installed.ops.sent_updates.size(), 1u);
      EXPECT_EQ(installed.ops.sent_updates[0].first, second) << "registered last in the " << (second == kMain ? "main" : "other") << " window";
    });
  }
}

// The visibility function is called from within the synchronisation, so registering there asks for
// a synchronisation while one is under way. The request is kept for another pass once the current
// one is done, and both items end up in the model.
TEST(Toolbar, ARequestDuringTheSyncRunsAsAnotherPass) {
  on_fresh_thread([] {
    Installed installed;
    int registrations = 0;
    // The first send registers more items, as an action run by the pump might.
    bool registering = true;
    toolbar_register(kOwner, {item("a")},
                     std::make_shared<const std::function<bool()>>([&] {
                       if (registering) {
                         // The flag is cleared before registering, because the function is asked
                         // again on the next pass and would register b once more.
                         registering = false;
                         ++registrations;
                         toolbar_register(kOwner, {item("b")});
                       }
                       return true;
                     }));
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(toolbar_all_items().size(), 2u);
  });
}

// What the pump after the synchronisation's ops runs may change the items it
// is about to update, by an action or by the user: the native toolbar ends
// showing what the model holds, not the values the synchronisation read
// before.
TEST(Toolbar, ItemsChangedWhileTheSyncSendsEndAsTheModelHoldsThem) {
  struct Case {
    const char* what;
    ToolbarItem before, during;
    std::function<void()> change;
  };
  // Each case starts from one state, sets the opposite and has the change put the first state back
  // midway. An outdated value sent afterwards would leave the native item different from the
  // model.
  ToolbarItem enabled = item("a"), disabled = item("a"), on = item("a"), off = item("a");
  disabled.enabled = false;
  on.kind = ToggleKind{true};
  off.kind = ToggleKind{false};
  const Case cases[] = {
      {"the item is disabled, and an action enables it again", enabled, disabled,
       [] { toolbar_set_item(kOwner, {"a", SetEnabled{true}}); }},
      {"the toggle is checked, and the user unchecks it", off, on,
       [] { toolbar_event(toolbar_native_id(kMain, "a"), Toggled{false}); }},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      Installed installed;
      ToolbarItem before = c.before, during = c.during;
      // A toggle event finds its item by native id, and an item without an action has none. The
      // enabled case goes by owner and item id and needs no action.
      if (std::holds_alternative<ToggleKind>(before.kind))
        before.action = during.action = register_toolbar_action([](const ToolbarEvent&) {});
      const std::uint64_t registration = toolbar_register(kOwner, {before});
      // The hook is set after the registration, so it fires at the ops of toolbar_set_items and
      // not at the first insert.
      installed.ops.on_ops = [&] { shell::run_or_defer(c.change); };
      // The new item b forces ops, and with them the hook, while the change to a is still to go
      // out as an update. Without b there would be updates alone and the hook would not run.
      toolbar_set_items(registration, {during, item("b")});

      ASSERT_EQ(installed.ops.sent_ops.size(), 2u) << c.what;
      ToolbarItems shown = {c.before};  // as the first ops inserted it
      // Replaying the updates in order on the item as first inserted gives the state the native
      // toolbar ends in, however many updates it took to get there.
      for (const auto& [window, update] : installed.ops.sent_updates) update.apply(shown);
      const ToolbarItem model = toolbar_all_items()[0];
      EXPECT_EQ(shown[0].enabled, model.enabled) << c.what;
      EXPECT_EQ(shown[0].kind, model.kind) << c.what;
    });
  }
}

// A send that asks again on every pass would otherwise never let the
// synchronisation end.
void register_a_send_that_asks_again(int& sends, const bool& asking) {
  // A pass asks this function once, so sends counts the passes, and registering b from inside it
  // requests the next one. Both arguments are held by reference and must outlive every
  // synchronisation that still asks.
  toolbar_register(kOwner, {item("a")}, std::make_shared<const std::function<bool()>>([&] {
                     // Bounded here only so that the old code fails instead of hanging.
                     if (++sends < 1000 && asking) toolbar_register(kOwner, {item("b")});
                     return true;
                   }));
}

// The tests compare this with the last message logged, so warnings that come before it do not
// matter.
constexpr std::string_view kStopWarning =
    "toolbar synchronisation still asked for another pass after 16 passes; deferring the rest to a later turn";

TEST(Toolbar, ASyncThatAsksAgainOnEveryPassStopsWithAWarning) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    // Declared after the loop, the guard is destroyed before it, so posting ends while the loop
    // still exists.
    auto posting = orv_core::testing::post_to(loop);
    Installed installed;
    orv::testing::LogCapture log;
    int sends = 0;
    bool asking = true;
    register_a_send_that_asks_again(sends, asking);
    // The passes stop at the limit although the sixteenth asked for another one.
    EXPECT_EQ(sends, 16);
    EXPECT_EQ(log.messages("orv_core::toolbar").back(), kStopWarning);
    // The rest is posted: requests meanwhile find it scheduled, and the
    // loop's next turn synchronises once more.
    asking = false;
    // A registration would normally synchronise at once. With the rest already scheduled it leaves
    // the count at 16, and the posted turn makes the seventeenth pass, which also covers c.
    toolbar_register(kOwner, {item("c")});
    EXPECT_EQ(sends, 16);
    loop.run_until_idle();
    EXPECT_EQ(sends, 17);
  });
}

// Whether a poster exists is process-wide and outlives the tests that
// install one, so the case without one runs in a process of its own.
TEST(Toolbar, WithoutAPosterTheStoppedSyncWaitsForTheNextRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs this program for the one test
  EXPECT_EXIT(
      on_fresh_thread([] {
        Installed installed;
        orv::testing::LogCapture log;
        int sends = 0;
        bool asking = true;
        register_a_send_that_asks_again(sends, asking);
        // The warning is looked for before c is registered, so it can't come from that later
        // synchronisation.
        const bool warned = !log.messages("orv_core::toolbar").empty() &&
                            log.messages("orv_core::toolbar").back() == kStopWarning;
        asking = false;
        // With no poster nothing has been scheduled, so this request synchronises right away and
        // makes the seventeenth pass itself.
        toolbar_register(kOwner, {item("c")});
        // The parent process sees just the exit code, so the three conditions are folded into it:
        // 0 if no poster is installed, the warning came and exactly 17 passes ran, else 1.
        std::exit(!orv_reactive::main_poster_installed() && warned && sends == 17 ? 0 : 1);
      }),
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orv_core::toolbar
