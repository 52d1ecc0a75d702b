// Menus, context menus, the toolbar and web views, run on a tree over the
// FakeBackend. The toolbar and menu registries are per thread, so each test
// runs on a thread of its own.

#include <gtest/gtest.h>

#include <thread>

#include "installed_tree.hpp"
#include "lib/steps/menu_search.hpp"
#include "lib/steps/web_eval_table.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/tables/lookup_tables.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/script/tree_access.hpp"
#include "probe_handler.hpp"

namespace orv_script {
namespace {

using namespace testing;
using orv_core::menu::MenuCommand;
using orv_core::menu::MenuItem;
using orv_core::menu::MenuRole;

// Runs `body` with a tree built on a new thread, so the per-thread registries start out empty. The
// join makes the caller wait, which lets `body` refer to the caller's locals.
template <class Body>
void on_fresh_thread_with_tree(Body body) {
  std::thread([&] {
    // Built inside the thread and not by the caller, because what it installs has to be on the
    // thread that runs the steps.
    InstalledTree tree;
    body(tree);
  }).join();
}

// Shortens the menu tables below. An action of 0 marks an item that has no orv action to run,
// which the steps report as a native command.
MenuItem command(std::string title, std::uint64_t action, std::optional<std::string> id = {},
                 MenuRole role = MenuRole::None, bool enabled = true) {
  return MenuItem::command(
      MenuCommand{.title = std::move(title), .id = std::move(id), .action = action, .enabled = enabled, .role = role});
}

// Searches a menu tree directly, without running a step. Each expectation lists the actions of the
// matches in menu order, going into a submenu where it stands.
TEST(MenuSearch, TitlesIdsRolesAndInnermostPaths) {
  // The duplicates are deliberate: "Find" is two commands and a submenu, "Next" is nested once and
  // at the top level once, and one command has an empty title.
  const orv_core::menu::MenuItems items = {
      MenuItem::submenu("Edit", {command("Find", 1), MenuItem::separator(), command("Duplicate", 2, {}, MenuRole::Copy),
                                 MenuItem::submenu("Find", {command("Next", 3, "next")})}),
      MenuItem::submenu("View", {command("Find", 4), command("", 5)}),
      command("Next", 6),
  };
  const auto actions = [&](input::MenuSelector selector) {
    std::vector<std::uint64_t> out;
    for (const auto& match : input::find_menu_items(items, selector)) out.push_back(match.action);
    return out;
  };
  using V = std::vector<std::uint64_t>;
  // The submenu called "Find" is not among the matches; commands are what the search returns.
  EXPECT_EQ(actions({.title = "Find"}), (V{1, 4}));
  // The path leaves out the "Find" in Edit. A path segment is a pair, and it fits a menu when
  // either half is the menu's title.
  EXPECT_EQ(actions({.title = "Find", .path = {{"View", "View"}}}), (V{4}));
  // Here the second half fits, where the first is just the key as written.
  EXPECT_EQ(actions({.title = "Find", .path = {{"edit-menu", "Edit"}}}), (V{1})) << "a segment read as a key";
  // The path must end at the menu that directly holds the item. A menu further up does not count.
  EXPECT_EQ(actions({.title = "Next", .path = {{"Edit", "Edit"}}}), (V{})) << "Next sits in Find, not Edit";
  // Spelling out both levels reaches the nested item. The empty second halves do no harm, since
  // the first halves fit.
  EXPECT_EQ(actions({.title = "Next", .path = {{"Edit", ""}, {"Find", ""}}}), (V{3}));
  EXPECT_EQ(actions({.title = "Next"}), (V{3, 6}));
  // The id narrows two items of the same title to one: action 6 has no id.
  EXPECT_EQ(actions({.title = "Next", .item_id = "next"}), (V{3}));
  // An unknown id finds nothing; the search does not fall back to other items.
  EXPECT_EQ(actions({.title = "", .item_id = "nope"}), (V{}));
  // The item is titled "Duplicate" and has the copy role, which the command key asks for.
  EXPECT_EQ(actions({.title = "Copy", .command_key = "orv_copy"}), (V{2})) << "by role, whatever the title";
  // Action 5 really has an empty title and still must not match, so an unset title cannot pick an
  // item by accident.
  EXPECT_EQ(actions({.title = ""}), (V{})) << "an empty title matches nothing";
  // Paths are those of the menus around an item, joined by an arrow. An item at the top level has
  // an empty path.
  EXPECT_EQ(input::format_menu_paths(input::find_menu_items(items, {.title = "Next"})),
            (Strings{"Edit \u25B8 Find", ""}));
}

// A menu step runs its item when exactly one enabled match with an action is left. Otherwise it
// fails with the reason, and `ran` shows that nothing was run by mistake.
TEST(MenuSteps, RunTheOneMatchOrSayWhy) {
  on_fresh_thread_with_tree([](InstalledTree&) {
    std::vector<int> ran;
    // `n` is captured by value because the action runs after this helper has returned; `ran` lives
    // as long as the thread's body.
    const auto action = [&](int n) { return orv_core::menu::register_action([&ran, n] { ran.push_back(n); }); };
    // One item for each outcome: a title used twice, a disabled command and a command with action
    // 0.
    orv_core::menu::set_app_menu_items({
        MenuItem::submenu("Edit", {command("Find", action(1)), command("Locked", action(2), {}, MenuRole::None, false),
                                   command("Native", 0)}),
        MenuItem::submenu("View", {command("Find", action(3))}),
    });
    expect_failure(run(steps::Menu{}), "menu: needs `id:`, `item:` or `key:`", false);
    // The message offers the menus that hold the matches, so the author of a script can copy one
    // into `path`. It is not retryable, as trying again does not settle which item is meant.
    expect_failure(run(steps::Menu{.item = "Find"}),
                   "menu: \"Find\" is ambiguous \u2014 disambiguate with path: [\"Edit\", \"View\"]", false);
    ASSERT_TRUE(run(steps::Menu{.item = "Find", .path = Strings{"View"}}).ok);
    // Retryable, since an item can become enabled later. The native item below has nothing to run
    // however long the step waits, so that failure is final.
    expect_failure(run(steps::Menu{.item = "Locked"}), R"(menu: "Locked" is disabled)", true);
    expect_failure(run(steps::Menu{.item = "Native"}),
                   "menu: \"Native\" runs a native selector (no orv action) \u2014 not invokable from orvscript",
                   false);
    expect_failure(run(steps::Menu{.id = "x"}), R"(menu: no item id "x")", true);
    // The command key appears in the message as the title "About".
    expect_failure(run(steps::Menu{.key = "orv_about"}), R"(menu: no item "About")", true);
    orv_core::menu::set_about_handler(action(4));
    ASSERT_TRUE(run(steps::Menu{.key = "orv_about"}).ok) << "the About command needs no menu item";
    // The two successful steps ran 3 and 4. The first "Find", action 1, was not run while the
    // title was ambiguous.
    EXPECT_EQ(ran, (std::vector<int>{3, 4}));
  });
}

// The menu bar an application sets through the tree is the one the step
// searches.
TEST(MenuSteps, FindTheMenuBarTheApplicationSet) {
  on_fresh_thread_with_tree([](InstalledTree&) {
    std::vector<int> ran;
    // Registered before the menu is built, because the item holds the action's id.
    const std::uint64_t save = orv_core::menu::register_action([&] { ran.push_back(1); });
    // Goes through the tree's operations, where the test above fills the registry directly. Both
    // must end up in the menu that the step searches.
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      t.set_menu_bar({MenuItem::submenu("File", {command("Save", save)})});
    });
    ASSERT_TRUE(run(steps::Menu{.item = "Save"}).ok);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // An empty menu bar replaces the old one, so "Save" can no longer be found.
    orv_core::shell::backend_call([](orv_core::tree::NodeOps& t) { t.set_menu_bar({}); });
    expect_failure(run(steps::Menu{.item = "Save"}), R"(menu: no item "Save")", true);
  });
}

// Four command keys work through handlers of their own, with no menu installed at all.
TEST(MenuSteps, WindowCommandKeysNeedNoMenuItem) {
  on_fresh_thread_with_tree([](InstalledTree&) {
    std::vector<int> ran;
    const auto action = [&](int n) { return orv_core::menu::register_action([&ran, n] { ran.push_back(n); }); };
    // Pairs each key with the function that installs its handler, so the loop can test a key
    // before and after installation.
    const std::pair<std::string, void (*)(std::uint64_t)> commands[] = {
        {"orv_about", &orv_core::menu::set_about_handler},
        {"orv_new_window", &orv_core::menu::set_new_window_handler},
        {"orv_preferences", &orv_core::menu::set_preferences_handler},
        {"orv_check_for_updates", &orv_core::menu::set_update_check_handler},
    };
    // `n` is both the place in the table and the number its action records. The bound has to
    // follow the size of the table.
    for (int n = 0; n < 4; ++n) {
      const auto& [key, install] = commands[n];
      // The first attempt must fail, or the second would not prove that the handler made the
      // difference.
      EXPECT_FALSE(run(steps::Menu{.key = key}).ok) << key << " without its handler";
      install(action(n));
      EXPECT_TRUE(run(steps::Menu{.key = key}).ok) << key;
    }
    // Each command ran once and in table order; the attempts without a handler recorded nothing.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(run(steps::Menu{.key = "orv_quit"}).ok) << "quit is no window command";
  });
}

// A context menu is looked up from the element towards the root, and its item is then chosen and
// checked much like one in the menu bar.
TEST(ContextMenuStep, UsesTheNearestAncestorsMenu) {
  on_fresh_thread_with_tree([](InstalledTree& tree) {
    int opened = 0;
    const std::uint64_t open = orv_core::menu::register_action([&] { ++opened; });
    // The button has no menu of its own and sits in the stack, where the menu is set.
    tree.add("orv.button", "row-label");
    // The two "Open" items share one action and are still ambiguous: matches are counted by item,
    // not by what they would run.
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      t.set_context_menu(tree.stack, {command("Open", open), command("Share", 0, "share"),
                                      command("Rename", open, {}, MenuRole::None, false), command("Open", open)});
    });
    // Hangs from the root beside the stack, so the way up from it does not pass the node that has
    // the menu.
    const NodeId outside = orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      const NodeId node = t.create_node("orv.button", {}, orv_core::layout::native_leaf_layout(), {}, true, false,
                                        orv_reactive::Scope::root());
      t.append_child(tree.root, node);
      t.set_element_id(node, "outside");
      return node;
    });
    (void)outside;
    expect_failure(run(steps::ContextMenu{.id = "row-label", .item = "Open"}),
                   R"(context_menu "row-label": "Open" is ambiguous; add a path)", false);
    // Found by its id, so the message names the id and not the title "Share".
    expect_failure(run(steps::ContextMenu{.id = "row-label", .item_id = "share"}),
                   R"(context_menu "row-label": id "share" runs a native command (no orv action))", false);
    expect_failure(run(steps::ContextMenu{.id = "row-label", .item = "Rename"}),
                   R"(context_menu "row-label": "Rename" is disabled)", true);
    expect_failure(run(steps::ContextMenu{.id = "row-label", .item = "Close"}),
                   R"(context_menu "row-label": no item "Close")", true);
    expect_failure(run(steps::ContextMenu{.id = "row-label"}), "context_menu: needs `item_id:`, `item:` or `key:`",
                   false);
    // Retryable, since a menu may still be set. The step without any selector above cannot improve
    // with time and is final.
    expect_failure(run(steps::ContextMenu{.id = "outside", .item = "Open"}),
                   R"(context_menu "outside": the element has no menu)", true);
    EXPECT_TRUE(run(steps::ContextMenu{.id = "gone", .if_present = true}).ok);
    // Two selectors above matched items with a real action, the ambiguous "Open" and the disabled
    // "Rename", and neither may have run it.
    EXPECT_EQ(opened, 0);
    // Setting the menu again replaces the old one. With a single "Open" left, the step that failed
    // before now succeeds.
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      t.set_context_menu(tree.stack, {command("Open", open)});
    });
    ASSERT_TRUE(run(steps::ContextMenu{.id = "row-label", .item = "Open"}).ok);
    EXPECT_EQ(opened, 1);
  });
}

// Each kind of toolbar item wants its own arguments: an index for segments, `on` for a toggle,
// text for a search field. The table covers missing and wrong arguments, and the items' handlers
// record what was delivered.
TEST(ToolbarStep, DeliversTheEventsOfTheItemsKind) {
  on_fresh_thread_with_tree([](InstalledTree& tree) {
    namespace tb = orv_core::toolbar;
    std::vector<std::string> seen;
    // Builds an item whose handler writes its id and the event into `seen`. The id is captured by
    // value, as the handler outlives this call.
    const auto item = [&](std::string id, tb::ToolbarItemKind kind) {
      tb::ToolbarItem out;
      out.id = id;
      out.kind = std::move(kind);
      out.action = tb::register_toolbar_action([&seen, id](const tb::ToolbarEvent& event) {
        std::visit([&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          // Three kinds of event are named and the last branch takes the rest. It reads an index,
          // so a further event type without one would fail to compile here.
          if constexpr (std::is_same_v<E, tb::TextChanged>) seen.push_back(id + " text " + e.text);
          else if constexpr (std::is_same_v<E, tb::Submitted>) seen.push_back(id + " submit " + e.text);
          else if constexpr (std::is_same_v<E, tb::Toggled>) seen.push_back(id + " on " + std::to_string(e.on));
          else seen.push_back(id + " segment " + std::to_string(e.index));
        }, event);
      });
      return out;
    };
    tb::ToolbarItem locked = item("locked", tb::ButtonKind{});
    locked.enabled = false;
    tb::ToolbarItem inert = item("inert", tb::ButtonKind{});
    // Takes the handler away again: 0 is an item without a command, which is a different failure
    // from a disabled one.
    inert.action = 0;
    // The order matters further down, where the toggle is read back as item 0 and the segments as
    // item 1.
    tb::toolbar_register({tb::ToolbarTarget::Tag::Window, tree.root},
                         {item("tog", tb::ToggleKind{}), item("seg", tb::SegmentedKind{{{"a"}, {"b"}, {"c"}}, 0}),
                          item("find", tb::SearchFieldKind{}), locked, inert});
    const struct {
      steps::Toolbar step;
      // Empty means that the step must succeed.
      std::optional<std::string> error;
      // Left out for most rows, which makes their failure final. The two rows with an unknown item
      // set it, among them "orv::search", since no search field is registered in this test.
      bool retryable = false;
    } cases[] = {
        {{.item = "seg", .index = 3}, R"(toolbar: "seg" has 3 segments, asked for 3)"},
        {{.item = "seg"}, "toolbar: \"seg\" is segmented \u2014 say `index: <n>`"},
        {{.item = "seg", .index = 2}, std::nullopt},
        {{.item = "tog"}, "toolbar: \"tog\" is a toggle \u2014 say `on: true` or `on: false`"},
        {{.item = "tog", .on = true}, std::nullopt},
        {{.item = "find", .submit = true}, "toolbar: submitting \"find\" needs `text:` (or `key:`)"},
        {{.item = "find", .text = "rome", .submit = true}, std::nullopt},
        {{.item = "locked"}, R"(toolbar: "locked" is disabled)"},
        {{.item = "inert"}, R"(toolbar: "inert" has no command)"},
        {{.item = "nope"}, R"(toolbar: no item "nope")", true},
        {{.item = "orv::search", .text = "x"}, R"(toolbar: no item "orv::search")", true},
    };
    // The rows share one toolbar and run in order, so the list of events below follows the table.
    // Segment indices start at 0: with three segments, 2 is the last valid index and 3 is refused.
    for (const auto& c : cases) {
      const StepOutcome outcome = run(c.step);
      if (!c.error) {
        EXPECT_TRUE(outcome.ok) << c.step.item << ": " << outcome.error.value_or("");
        continue;
      }
      expect_failure(outcome, *c.error, c.retryable);
    }
    // Submitting a search sends the text first and the submit after it. The failing rows left no
    // event.
    EXPECT_EQ(seen, (Strings{"seg segment 2", "tog on 1", "find text rome", "find submit rome"}));
    const tb::ToolbarItems items = tb::toolbar_all_items();
    EXPECT_TRUE(std::get<tb::ToggleKind>(items[0].kind).checked) << "the model follows the event";
    // The segments started at 0, so 2 can only come from the step.
    EXPECT_EQ(std::get<tb::SegmentedKind>(items[1].kind).selected, 2u);
  });
}

// The field shows the text before it hears of it, as typing leaves it: a
// handler that keeps the query then has nothing to send back.
TEST(ToolbarStep, SearchFallsBackToTheNavigationSearchField) {
  // Two kinds of node can carry the search field, and the backend shows the text through a
  // different update for each.
  const struct {
    const char* kind;
    const char* shown;  // what the backend is told, with the text
  } cases[] = {
      {"orv.text_field", "TextFieldUpdate.SetText(\"lima\""},
      {"orv.nav", "NavSearchUpdate.Text(\"lima\")"},
  };
  for (const auto& c : cases) {
    on_fresh_thread_with_tree([&](InstalledTree& tree) {
      auto field = probe(tree.add(c.kind, "nav-search"));
      // This registration is what lets "orv::search" resolve although no toolbar item has that
      // name.
      orv_core::windows::register_search_field(*tree_access::find_by_element_id("nav-search"));
      // A search without text or key is a mistake in the script, so it is not retryable.
      expect_failure(run(steps::Toolbar{.item = "orv::search"}),
                     "toolbar: orv::search rides the navigation surface here, which takes text (or key) only", false);
      // Drops the calls made while the tree was set up, so the count below covers this step alone.
      tree.fake->clear_calls();
      ASSERT_TRUE(run(steps::Toolbar{.item = "orv::search", .text = "lima", .submit = true}).ok);
      // The node hears toolbar search events, not the text change that an input step would send.
      EXPECT_EQ(field->events, (Strings{R"(ToolbarSearchChanged("lima"))", R"(ToolbarSearchSubmitted("lima"))"}))
          << c.kind;
      const auto& calls = tree.fake->calls();
      // Looks for a part of the call, as the text field's update goes on after the text. A count
      // of 1 also shows that the submit does not show the text again.
      EXPECT_EQ(std::ranges::count_if(calls, [&](const std::string& call) { return call.contains(c.shown); }), 1)
          << c.kind << " shows the text once";
    });
  }
}

// A web view whose engine answers when the test says so.
struct WebView {
  // Registers an evaluator for web views that stores each request in place of running it. The
  // plain button gets none, which the tests use for the refusal.
  explicit WebView(InstalledTree& tree) {
    tree.add("orv.webview", "web");
    tree.add("orv.button", "plain");
    orv_core::tables::piece_op_register("orv.webview", orv_core::tables::kWebEvalOp,
                                        [this](NodeId, orv_core::tree::AnyValue args) {
                                          auto* call = args.get_if<orv_core::tables::WebEvalCall>();
                                          scripts.push_back(call->script);
                                          // Moved out because the callback is move-only. A new
                                          // request replaces one that is still waiting.
                                          pending = std::move(call->answer);
                                        });
  }
  // A request must be pending when this is called. The member is emptied before the callback runs,
  // so one request gets one answer.
  void answer(std::string text, bool failed = false) { std::exchange(pending, {})({failed, std::move(text)}); }
  std::vector<std::string> scripts;
  std::move_only_function<void(orv_core::tables::WebEvalAnswer)> pending;
};

// The first run of a step sends the script and later runs look for its answer, so a step is meant
// to be run repeatedly with the same id and script.
TEST(WebEvalStep, PollsUntilTheEngineAnswers) {
  on_fresh_thread_with_tree([](InstalledTree& tree) {
    WebView web(tree);
    const std::string awaiting = R"(web_eval "web": awaiting the engine)";
    const steps::WebEval done{.id = "web", .script = "go()", .text = "done"};
    expect_failure(run(done), awaiting, true);
    // This run finds the request still open and sends nothing.
    expect_failure(run(done), awaiting, true);
    // The spaces around the quotes are part of the answer. It is read as JSON, which leaves the
    // bare word for the comparison.
    web.answer(R"( "done" )");
    EXPECT_TRUE(run(done).ok) << "a JSON string is compared by its content";
    EXPECT_EQ(web.scripts, (Strings{"go()"})) << "sent once while pending";

    const struct {
      // What the engine sends, before any reading as JSON. The row `"done" x` is no JSON value as
      // a whole, so it is compared as it stands, quotes included, and does not equal "done".
      std::string result;
      bool failed;
      // Every row has a script of its own. In the row "abc" the text would match, yet the step
      // fails because `contains` has to hold as well. The last row expects nothing in particular,
      // so any answer will do.
      steps::WebEval step;
      std::optional<std::string> error;
    } cases[] = {
        {"42", false, {.id = "web", .script = "n", .text = "42"}, std::nullopt},
        {"\"done\" x", false, {.id = "web", .script = "s", .text = "done"},
         R"(web_eval "web": result "\"done\" x", expected "done")"},
        {"abc", false, {.id = "web", .script = "c", .contains = "z", .text = "abc"},
         R"(web_eval "web": result "abc" does not contain "z")"},
        {"ReferenceError", true, {.id = "web", .script = "e"}, R"(web_eval "web": ReferenceError)"},
        // An engine's error text that is no UTF-8 stays readable, and the answer writable.
        {"no file caf\xE9", true, {.id = "web", .script = "f"}, "web_eval \"web\": no file caf\uFFFD"},
        {"{}", false, {.id = "web", .script = "any"}, std::nullopt},
    };
    for (const auto& c : cases) {
      // The first run sends the script and has to report waiting; the answer is then read by the
      // second.
      expect_failure(run(c.step), awaiting, true);
      web.answer(c.result, c.failed);
      const StepOutcome outcome = run(c.step);
      // Wrong results and engine errors are retryable, as the page may give another answer when it
      // is asked again.
      if (c.error) expect_failure(outcome, *c.error, true);
      else EXPECT_TRUE(outcome.ok) << c.result;
    }
    expect_failure(run(steps::WebEval{.id = "plain", .script = "1"}),
                   R"(web_eval "plain": not a web view (or no webview piece registered an evaluator))", false);
    EXPECT_EQ(input::eval_table().size(), 0u) << "every read answer leaves the table";

    // An engine that never answers is asked again after 26 polls.
    web.scripts.clear();
    // With `scripts` emptied just before, two entries after 28 runs mean one first request and
    // exactly one repeat.
    const steps::WebEval silent{.id = "web", .script = "silent()"};
    for (int attempt = 0; attempt < 28; ++attempt) expect_failure(run(silent), awaiting, true);
    EXPECT_EQ(web.scripts, (Strings{"silent()", "silent()"}));
  });
}

// The runner tries a step once more after its deadline has passed (it
// pauses 100 ms between attempts, whatever is left): that attempt must still
// find the answer, also for a step shorter than the pause.
TEST(WebEvalStep, TheAttemptAfterTheDeadlineStillReadsTheAnswer) {
  // Lets the deadline pass between sending the script and reading its answer.
  on_fresh_thread_with_tree([](InstalledTree& tree) {
    WebView web(tree);
    // 0.05 s is half the pause below, so the second attempt starts at least 50 ms after the
    // deadline.
    const steps::WebEval quick{.id = "web", .script = "go()", .text = "done", .timeout_secs = 0.05};
    expect_failure(run(quick), R"(web_eval "web": awaiting the engine)", true);
    web.answer(R"("done")");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const StepOutcome outcome = run(quick);
    EXPECT_TRUE(outcome.ok) << outcome.error.value_or("");
    // Had the entry gone at the deadline, the second attempt would have sent the script again and
    // reported waiting.
    EXPECT_EQ(web.scripts, (Strings{"go()"})) << "the script is not sent again";
  });
}

// Drives the table with made-up times instead of waiting: expiry depends on the time passed in, so
// the test needs no sleep.
TEST(WebEvalTable, ForgetsEntriesPastTheirStepsDeadline) {
  input::EvalTable table;
  const auto t0 = input::Clock::now();
  // Both entries share this slot. It stays empty, so they are dropped for their age and not
  // because an answer came.
  const auto slot = std::make_shared<std::optional<orv_core::tables::WebEvalAnswer>>();
  // Entries are found by element and script together, so two scripts on one web view are kept
  // apart.
  table.insert({"web", "a"}, slot, t0 + std::chrono::seconds(5));
  table.insert({"web", "b"}, slot, t0 + std::chrono::seconds(1));
  // One millisecond before the earlier deadline both entries are still there.
  table.forget_expired(t0 + std::chrono::milliseconds(999));
  EXPECT_EQ(table.size(), 2u);
  // The limit is inclusive: an entry goes at exactly its deadline. "b" was due at 1 s and "a"
  // stays until 5 s.
  table.forget_expired(t0 + std::chrono::seconds(1));
  EXPECT_EQ(table.size(), 1u);
  EXPECT_NE(table.find({"web", "a"}), nullptr);
  table.forget_expired(t0 + std::chrono::seconds(6));
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace orv_script
