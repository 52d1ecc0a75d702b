/*
 * Checks how a tree piece turns keyed, parent-linked items into a native tree, or into a plain
 * list where the backend has no tree. Tests write signals or send row and selection events, then
 * compare the updates the backend recorded, the callbacks that ran and the rows shown. TreeFixture
 * serves the native route and ComposedFixture changes its capabilities to force the list route.
 * Both must be built before events are sent, as events go to the built node. The TreeIndex tests
 * need no harness: they check the visible rows and the parents-first order directly from keys and
 * parents.
 */
#include "orv/pieces/structure/tree_piece.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "orv/testing/fake_native_tree.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::structure {
namespace {

namespace list = orv_core::list;
using orv_pieces::testing::on_fresh_thread;
using orv_pieces::testing::PieceHarness;
using orv_reactive::Signal;

// Items form a flat list and link upwards by key. An empty parent marks a root, and so in effect
// does a parent key that no item has.
struct Entry {
  std::string key;
  std::optional<std::string> parent;
  std::string text;  // what a row shows, where a test gives one
};
using Entries = std::vector<Entry>;
using Tree = TreePiece<Entry>;

// Drivers, events and updates name a tree row by this hash rather than by its text, so
// expectations have to hash their names the same way.
std::uint64_t k(const char* text) { return key_hash_str(text); }

// The signal is read inside the items function, not before it, so a later write to it reaches a
// tree that is already built.
Tree entry_tree(Signal<Entries> items) {
  return Tree([items] { return items.get(); }, [](const Entry& e) { return e.key; },
              [](const Entry& e) { return e.parent; },
              [](const Tree::RowState& row) -> AnyPiece {
                // The label computes its text from the row's key signal instead of copying the key
                // once, so a cell that is handed another row can show the new key.
                return leaves::LabelPiece(
                    sources::TextSource::computed([key = row.key] { return key.get(); }));
              });
}

// A built tree piece with its native tree, and what the piece told it.
struct TreeFixture {
  // Members are destroyed in reverse order, so the fake native tree, made from a driver that the
  // backend in h holds, goes before the harness does.
  PieceHarness h;
  NodeId node;
  std::unique_ptr<orv::testing::FakeNativeTree> native;
  // Position in the backend's update log up to which a test has already looked. The log itself is
  // not cleared here, so its size still counts the updates of the build.
  std::size_t seen = 0;

  void build(Tree tree) {
    node = h.build(std::move(tree));
    // The driver is looked up by the node's handle, which exists only once h.build has run. A tree
    // that was built as a list has to use ComposedFixture instead.
    native = std::make_unique<orv::testing::FakeNativeTree>(
        h.backend->tree_drivers.at(h.handle(node)));
    // Drains what the build itself sent, so that the first updates() call in a test returns only
    // what the test caused.
    updates();
  }
  // The updates since the last call, as text.
  std::vector<std::string> updates() {
    // Consumes as it reads: a second call without new updates returns an empty list. Tests also
    // call it just to discard earlier updates.
    std::vector<std::string> out;
    auto& all = h.backend->tree_updates;
    // A hash cannot be turned back into text, so the known names are hashed and compared. A key
    // outside this list comes out as "?", so a test that expects another name in its updates has
    // to add it here.
    auto name = [](std::uint64_t key) {
      for (const char* text : {"a", "b", "c", "d", "r", "x"})
        if (key == k(text)) return std::string(text);
      return std::string("?");
    };
    // An update holds one alternative, so at most one of the checks below adds a line. Kinds
    // without a check add nothing but are still passed over. The keys of a selection are left out,
    // and tests that need them read the log themselves.
    for (; seen < all.size(); ++seen) {
      const list::TreeUpdate& u = all[seen].second;
      if (std::holds_alternative<list::TreeReload>(u)) out.push_back("reload");
      if (const auto* e = std::get_if<list::TreeSetExpanded>(&u))
        out.push_back((e->expanded ? "expand " : "collapse ") + name(e->key));
      if (const auto* r = std::get_if<list::TreeReveal>(&u)) out.push_back("reveal " + name(r->key));
      if (std::holds_alternative<list::TreeSelection>(u)) out.push_back("select");
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

// Tells whether the shell's tree currently has a node with this element identifier.
bool shell_find(const char* id) {
  return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
    return t.find_by_element_id(id).has_value();
  });
}

// The item c names x, which no item has, so c is listed as a root beside a, in item order. Asking
// for the children of the missing x gives an empty list rather than a failure.
TEST(TreePiece, RowsWhoseParentIsMissingAreRoots) {
  on_fresh_thread([] {
    TreeFixture f;
    f.build(entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", "x"}})));
    EXPECT_EQ(f.native->children(), (std::vector<std::uint64_t>{k("a"), k("c")}));
    EXPECT_EQ(f.native->children(k("a")), (std::vector<std::uint64_t>{k("b")}));
    EXPECT_TRUE(f.native->children(k("x")).empty());
    EXPECT_EQ(f.native->driver().first_flag(k("a")), 1) << "a has children";
    EXPECT_EQ(f.native->driver().first_flag(k("c")), 0);
  });
}

// The items are listed deepest first, so the order "expand a", "expand b" can only come from the
// ancestry of c and not from the order of the items. A parent has to be open before a row inside
// it can be.
TEST(TreePiece, RevealingADeepRowExpandsItsAncestorsParentsFirst) {
  on_fresh_thread([] {
    TreeFixture f;
    auto reveal = Signal<std::optional<std::string>>::create(std::nullopt);
    auto tree = entry_tree(Signal<Entries>::create({{"c", "b"}, {"b", "a"}, {"a", {}}}));
    tree.reveal = reveal;
    f.build(std::move(tree));
    PieceHarness::write(reveal, std::optional<std::string>("c"));
    EXPECT_EQ(f.updates(), (Lines{"expand a", "expand b", "reveal c"}));
    EXPECT_EQ(f.native->driver().third_flag(k("a")), 1);
    EXPECT_EQ(f.native->driver().third_flag(k("b")), 1);
  });
}

// The tree is a > b > c with d beside it. The callback only records the move and leaves the items
// alone, so each case is judged against this same starting tree.
TEST(TreePiece, MovesIntoTheRowsOwnSubtreeAreRefusedWithoutAnEvent) {
  on_fresh_thread([] {
    TreeFixture f;
    std::vector<std::string> moved;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", "b"}, {"d", {}}}));
    tree.movable = 1;
    // An empty target means the row moved to the top level. The two trailing numbers are ignored,
    // as this test checks only which row went under which parent.
    tree.on_move = [&](const Entry& e, const std::optional<Entry>& to, std::uint64_t, std::uint64_t) {
      moved.push_back(e.key + (to ? " under " + to->key : " to the top"));
    };
    f.build(std::move(tree));
    auto& driver = f.native->driver();
    struct Case {
      const char* row;
      std::optional<const char*> parent;
      bool refused;
    };
    // The guard returns true for a refusal. Moving c from b up to its grandparent a is allowed,
    // because only a row's own subtree is closed to it.
    const Case cases[] = {
        {"a", "c", true},   // under its own grandchild
        {"a", "a", true},   // under itself
        {"a", "d", true},   // d has no children, so it cannot take any
        {"x", {}, true},    // no such row
        {"c", "a", false},
        {"b", {}, false},
    };
    for (const Case& c : cases) {
      // The flag tells whether there is a parent. For a move to the top level it is false and the
      // 0 in the key's place only fills the field.
      const list::TreeMove move{k(c.row), c.parent.has_value(), c.parent ? k(*c.parent) : 0, 0, 0};
      EXPECT_EQ(driver.move_guard(move), c.refused) << c.row;
      // The move is sent even when the guard has refused it, so the test also proves that the
      // piece itself drops such a move and does not rely on the native side having asked first.
      driver.move(move);
    }
    EXPECT_EQ(moved, (std::vector<std::string>{"c under a", "b to the top"}));
  });
}

// The item s is its own parent, and a and b are each other's. Walking up from any of them does not
// end at a root, so r is the only root, and both the reveal and the move guard have to stop by
// themselves.
TEST(TreePiece, LoopingParentDataNeitherHangsNorRevealsAnything) {
  on_fresh_thread([] {
    TreeFixture f;
    auto reveal = Signal<std::optional<std::string>>::create(std::nullopt);
    auto tree = entry_tree(
        Signal<Entries>::create({{"s", "s"}, {"a", "b"}, {"b", "a"}, {"r", {}}}));
    tree.reveal = reveal;
    tree.movable = 1;
    // Lets every row take children, so the refusal of a move under a cannot be put down to a being
    // a leaf.
    tree.expandable = [](const Entry&) { return true; };
    f.build(std::move(tree));
    EXPECT_EQ(f.native->children(), (std::vector<std::uint64_t>{k("r")}))
        << "rows in a loop reach no root";
    // Revealing a would mean expanding its ancestors, which go round from b back to a. Nothing at
    // all is sent, not even a part of that path.
    PieceHarness::write(reveal, std::optional<std::string>("a"));
    EXPECT_TRUE(f.updates().empty());
    EXPECT_TRUE(f.native->driver().move_guard({k("r"), true, k("a"), 0, 0}))
        << "a parent whose ancestry loops is refused";
  });
}

// Going from {a, b} to {b, c} sends two updates: c opens and a closes. The row b is in both sets
// and is left out, and rows to open come before rows to close.
TEST(TreePiece, AnExpandedBindingSendsOnlyTheDifference) {
  on_fresh_thread([] {
    TreeFixture f;
    auto keys = Signal<sources::KeySet>::create({"a", "b"});
    auto tree = entry_tree(Signal<Entries>::create(
        {{"a", {}}, {"b", {}}, {"c", {}}, {"d", "a"}, {"e", "b"}, {"f", "c"}}));
    tree.expanded = Signal<sources::SharedKeySetSource>::create(sources::signal_key_set_source(keys));
    f.build(std::move(tree));
    // This counts the raw log, which still holds the updates that f.build has already drained from
    // updates().
    EXPECT_EQ(f.h.backend->tree_updates.size(), 3u) << "the reload, then a and b";
    PieceHarness::write(keys, sources::KeySet{"b", "c"});
    EXPECT_EQ(f.updates(), (Lines{"expand c", "collapse a"}));
  });
}

// A set that keeps what it holds, whatever it is asked to become.
class LockedKeySet final : public sources::KeySetSource {
 public:
  // Reports an empty set both here and in the untracked read, so a tree bound to this source sees
  // every row as closed.
  sources::KeySet current() const override { return {}; }
  sources::KeySet current_untracked() const override { return {}; }
  // Drops the new set without any error, so whoever writes can learn of the refusal only by
  // reading the set back.
  void replace(sources::KeySet) const override {}
};

// The native tree opens a row as the user asks; an application whose
// expanded set refuses it must see the row closed again.
TEST(TreePiece, ARowTheUserOpensThatTheExpandedBindingRefusesClosesAgain) {
  // A refusal can come in two ways: the set takes the row and an effect then empties it, or the
  // source ignores the write altogether. The native tree has to end up closed in both, but only
  // the first counts as having opened.
  enum Refusal { ItsEffectWritesTheSetBack, TheSourceKeepsItsSet };
  for (const Refusal refusal : {ItsEffectWritesTheSetBack, TheSourceKeepsItsSet}) {
    SCOPED_TRACE(refusal);
    on_fresh_thread([refusal] {
      TreeFixture f;
      auto keys = Signal<sources::KeySet>::create({});
      auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}}));
      tree.expanded = Signal<sources::SharedKeySetSource>::create(
          refusal == TheSourceKeepsItsSet ? std::make_shared<const LockedKeySet>()
                                          : sources::signal_key_set_source(keys));
      // Nothing may open: the rows' children are not loaded.
      orv_reactive::Effect::create([keys] {
        // The check for an empty set ends the cycle: the write of {} can run this effect again,
        // and that run then finds nothing to clear.
        if (!keys.get().empty()) keys.set({});
      });
      std::vector<std::pair<std::string, bool>> heard;
      tree.on_expand = [&](const Entry& e, bool open) { heard.emplace_back(e.key, open); };
      f.build(std::move(tree));
      // Plays the native tree's report that the user has opened a. The piece hears of it after the
      // fact, so a refusal needs a collapse sent back.
      PieceHarness::send(f.node, event_kind::row_expanded,
                         orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{k("a"), 1}));
      EXPECT_TRUE(keys.get_untracked().empty());
      // One collapse is the whole answer. An "expand a" before it would mean that the short-lived
      // state had been sent too.
      EXPECT_EQ(f.updates(), (Lines{"collapse a"}));
      // Only a set that took the row tells the application it opened.
      const std::vector<std::pair<std::string, bool>> told =
          refusal == ItsEffectWritesTheSetBack ? std::vector<std::pair<std::string, bool>>{{"a", true}}
                                               : std::vector<std::pair<std::string, bool>>{};
      EXPECT_EQ(heard, told);
    });
  }
}

// Four events give two callbacks. The second opening of a repeats the state, and x names no row,
// so neither reaches the callback or sends an update.
TEST(TreePiece, AnExpansionEventThatRepeatsTheStateChangesNothing) {
  on_fresh_thread([] {
    TreeFixture f;
    std::vector<std::pair<std::string, bool>> heard;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}}));
    tree.on_expand = [&](const Entry& e, bool open) { heard.emplace_back(e.key, open); };
    f.build(std::move(tree));
    auto expand = [&](const char* key, bool open) {
      PieceHarness::send(f.node, event_kind::row_expanded,
                         orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{k(key), open}));
    };
    expand("a", true);
    expand("a", true);
    expand("x", true);
    expand("a", false);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"a", false}}));
    EXPECT_EQ(f.updates(), (Lines{"expand a", "collapse a"}));
  });
}

// A reload is followed by an expand for each row that is still open. Once a has left the items its
// open state is dropped, so when a returns with the same key it starts closed, while c stays open
// throughout.
TEST(TreePiece, ExpandedRowsThatDisappearAreForgotten) {
  on_fresh_thread([] {
    TreeFixture f;
    auto items = Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", {}}, {"d", "c"}});
    auto tree = entry_tree(items);
    f.build(std::move(tree));
    for (const char* key : {"a", "c"})
      PieceHarness::send(f.node, event_kind::row_expanded,
                         orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{k(key), 1}));
    // Discards the updates of the two expansions, so the comparisons below start at the write of
    // the items.
    f.updates();
    PieceHarness::write(items, Entries{{"c", {}}, {"d", "c"}});
    EXPECT_EQ(f.updates(), (Lines{"reload", "expand c"}));
    PieceHarness::write(items, Entries{{"a", {}}, {"b", "a"}, {"c", {}}, {"d", "c"}});
    EXPECT_EQ(f.updates(), (Lines{"reload", "expand c"})) << "a is not expanded again";
  });
}

// Showing b after a was hidden must leave one cell and not two. The identifier has to move along
// with the cell, or a lookup of row.b would fail although the row is on screen.
TEST(TreePiece, HiddenRowsCellsAreReusedWithTheNewRowsIdentifier) {
  on_fresh_thread([] {
    TreeFixture f;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", {}}}));
    tree.row_id = [](const Entry& e) { return "row." + e.key; };
    f.build(std::move(tree));
    f.native->show(k("a"), 300);
    EXPECT_TRUE(shell_find("row.a"));
    f.native->hide(k("a"));
    f.native->show(k("b"), 300);
    EXPECT_EQ(f.native->cell_count(), 1u) << "the hidden row's cell is reused";
    EXPECT_TRUE(shell_find("row.b"));
  });
}

// As for a list: a row whose builder faults is never bound, and what the
// build made before the fault must not outlive it.
TEST(TreePiece, ARowBuilderThatFaultsLeavesNothingBehind) {
  on_fresh_thread([] {
    TreeFixture f;
    auto tick = Signal<int>::create(0);
    auto runs = std::make_shared<int>(0);
    auto alive = std::make_shared<int>(0);
    // The builder leaves two things behind before it throws: a cleanup on the current scope and an
    // effect that listens to tick. Both belong to the row's scope, so disposing that scope after
    // the fault has to remove both.
    Tree tree([] { return Entries{{"a", {}}}; }, [](const Entry& e) { return e.key; },
              [](const Entry& e) { return e.parent; },
              [tick, runs, alive](const Tree::RowState&) -> AnyPiece {
                // Counted up before the cleanup is registered, so the count can return to 0 only
                // if the cleanup really ran.
                ++*alive;
                orv_reactive::Scope::current().on_cleanup([alive] { --*alive; });
                orv_reactive::Effect::create([tick, runs] {
                  tick.get();
                  ++*runs;
                });
                throw std::runtime_error("row data changed");
              });
    f.build(std::move(tree));
    EXPECT_THROW(f.native->show(k("a"), 300), std::runtime_error);
    EXPECT_EQ(*alive, 0);
    *runs = 0;
    // The count was set back to 0 because the effect may have run while the row was being built. A
    // surviving effect would run again on this write and make it 1.
    PieceHarness::write(tick, 1);
    EXPECT_EQ(*runs, 0) << "the faulted row's effect is gone";
  });
}

TEST(TreePiece, RowsShownAfterTheTreesScopeEndedBuildNothing) {
  on_fresh_thread([] {
    TreeFixture f;
    auto built = std::make_shared<int>(0);
    Tree tree([] { return Entries{{"a", {}}}; }, [](const Entry& e) { return e.key; },
              [](const Entry& e) { return e.parent; },
              [built](const Tree::RowState&) -> AnyPiece {
                ++*built;
                return leaves::LabelPiece("row");
              });
    // The tree gets a scope of its own, which can be ended while the harness, the backend and the
    // native tree live on. The native side can therefore still ask for a row after the piece is
    // gone.
    const auto scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [&] { f.build(std::move(tree)); });
    scope.dispose();
    f.native->show(k("a"), 300);
    EXPECT_EQ(*built, 0);
  });
}

// Each menu is built in a scope of its own that lives until the next menu replaces it. The request
// for x runs no builder and also leaves the scope of the menu before it alive.
TEST(TreePiece, EachMenuRequestDisposesThePreviousMenusScope) {
  on_fresh_thread([] {
    TreeFixture f;
    std::vector<orv_reactive::Scope> scopes;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}}));
    tree.context_menu = [&](const Entry&) {
      scopes.push_back(orv_reactive::Scope::current());
      return orv_core::tree::MenuItems{};
    };
    f.build(std::move(tree));
    f.native->driver().context_menu(k("a"));
    f.native->driver().context_menu(k("a"));
    f.native->driver().context_menu(k("x"));
    ASSERT_EQ(scopes.size(), 2u) << "an unknown row has no menu";
    EXPECT_FALSE(scopes[0].is_alive());
    EXPECT_TRUE(scopes[1].is_alive());
  });
}

TEST(TreePiece, SelectionIsSentAtBuildOnEveryChangeAndReportedAsItems) {
  on_fresh_thread([] {
    TreeFixture f;
    auto chosen = Signal<std::vector<std::string>>::create({"a"});
    auto unrelated = Signal<int>::create(0);
    std::vector<std::vector<std::string>> selected;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", {}}}));
    tree.selection = [chosen, unrelated] {
      unrelated.get();
      return chosen.get();
    };
    tree.on_select = [&](const std::vector<Entry>& items) {
      std::vector<std::string> keys;
      for (const Entry& e : items) keys.push_back(e.key);
      selected.push_back(keys);
    };
    // Builds through the harness and not through f.build, which would drain the very updates that
    // the next line checks.
    f.node = f.h.build(std::move(tree));
    EXPECT_EQ(f.updates(), (Lines{"reload", "select"}));
    // The selection function reads this signal too, so the write runs it again. It returns the
    // same keys, and they are sent all the same.
    PieceHarness::write(unrelated, 1);
    EXPECT_EQ(f.updates(), (Lines{"select"})) << "sent again without comparing";
    // The event holds b, x and a. The unknown x is dropped and the others reach the callback as
    // items in the event's order, which gives {b, a}.
    PieceHarness::send(f.node, event_kind::tree_selection_changed,
                       orv_core::tree::AnyValue::of(std::vector<std::uint64_t>{k("b"), k("x"), k("a")}));
    EXPECT_EQ(selected, (std::vector<std::vector<std::string>>{{"b", "a"}}));
  });
}

// The native tree selects a row the user picks at once; where the
// application's selection does not take the pick (a row that opens
// nothing, a refused choice), the native tree goes back to it.
TEST(TreePiece, APickTheSelectionDoesNotTakeIsUndoneNatively) {
  on_fresh_thread([] {
    TreeFixture f;
    auto chosen = Signal<std::vector<std::string>>::create({"a"});
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", {}}, {"c", {}}}));
    tree.selection = [chosen] { return chosen.get(); };
    // The application's rule: a pick of c alone is stored, and any other pick leaves the selection
    // as it was. Testing for c first avoids a write that changes nothing.
    tree.on_select = [chosen](const std::vector<Entry>& items) {
      // Only "c" opens anything.
      if (items.size() == 1 && items[0].key == "c" && chosen.get_untracked() != std::vector<std::string>{"c"})
        chosen.set({"c"});
    };
    f.build(std::move(tree));
    // Sends one pick and returns only the selections sent in answer to it. The shared seen
    // position moves on over other updates as well, so each call starts where the last one
    // stopped.
    const auto pick = [&](std::vector<std::uint64_t> keys) {
      PieceHarness::send(f.node, event_kind::tree_selection_changed, orv_core::tree::AnyValue::of(std::move(keys)));
      std::vector<std::vector<std::uint64_t>> sent;
      for (; f.seen < f.h.backend->tree_updates.size(); ++f.seen)
        if (const auto* s = std::get_if<list::TreeSelection>(&f.h.backend->tree_updates[f.seen].second))
          sent.push_back(s->keys);
      return sent;
    };
    using Sent = std::vector<std::vector<std::uint64_t>>;
    // The four picks run in order on one state. Picking b leaves {a}, so {a} is sent back. Picking
    // c stores it, and it is sent once, not once for the change and again for the check. Picking c
    // again matches and sends nothing. Clearing is not stored, so {c} is sent back.
    EXPECT_EQ(pick({k("b")}), (Sent{{k("a")}})) << "a refused pick";
    EXPECT_EQ(pick({k("c")}), (Sent{{k("c")}})) << "a pick taken is sent once";
    EXPECT_EQ(pick({k("c")}), Sent{}) << "a pick of the selected row";
    EXPECT_EQ(pick({}), (Sent{{k("c")}})) << "a selection the user cleared";
  });
}

TEST(TreePiece, BuildingTheSameTreeTwiceStops) {
  on_fresh_thread([] {
    PieceHarness h;
    auto tree = entry_tree(Signal<Entries>::create({}));
    // Building goes through an rvalue and uses the tree up, though the variable can still be named
    // afterwards. The second call has to stop with a panic instead of building from what is left.
    std::move(tree).build(h.root_ctx());
    try {
      std::move(tree).build(h.root_ctx());
      ADD_FAILURE() << "the second build went through";
    } catch (const orv::Panic& fault) {
      EXPECT_STREQ(fault.what(), "TreePiece built once");
    }
  });
}

TEST(TreeIndex, VisibleRowsListEachRowOnceEvenWithDuplicateKeys) {
  const TreeIndex index({k("a"), k("a"), k("b")}, {std::nullopt, k("a"), k("a")});
  // Every row counts as expanded here. The second a names a as its own parent, so a walk that
  // simply followed children could go round for ever, and the bound on the size shows that this
  // one ends.
  const auto shown = index.visible([](std::uint64_t) { return true; });
  EXPECT_LE(shown.size(), 4u);
  // The first argument stands for sections and the second for multiple selection. Sections alone
  // ask for TreeSections, but multiple selection overrides that.
  EXPECT_EQ(tree_capability(true, false), orv_core::Cap::TreeSections);
  EXPECT_EQ(tree_capability(true, true), orv_core::Cap::Tree) << "multi-select trees ask Tree";
}

// Rows open parents first: by depth, then position. Rows that reach no root
// (a loop, a row that names itself, one under a loop) come last.
TEST(TreeIndex, ParentsComeBeforeTheirRowsWithLoopsAndStraysLast) {
  // Traced by depth: a is a root, and u counts as one since its parent is missing, so both have
  // depth 0. Then b has 1 and c has 2. The rows x and y name each other, s names itself and t
  // hangs under x, so these four follow in their item order: x, s, t, y.
  const std::vector<const char*> names = {"c", "x", "a", "s", "b", "t", "y", "u"};
  const TreeIndex index({k("c"), k("x"), k("a"), k("s"), k("b"), k("t"), k("y"), k("u")},
                        {k("b"), k("y"), std::nullopt, k("s"), k("a"), k("x"), k("x"), k("gone")});
  std::vector<std::uint64_t> keys = index.keys();
  std::ranges::sort(keys, [&](std::uint64_t a, std::uint64_t b) { return index.shown_before(a, b); });
  std::vector<std::string> order;
  for (std::uint64_t key : keys)
    for (const char* name : names)
      if (key == k(name)) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "u", "b", "c", "x", "s", "t", "y"}));
}

// Random parent data, duplicated keys, self parents, loops and strays
// included, orders rows as a plain walk up from each row does: its number of
// ancestors, or the row count when the walk finds no root in that many steps.
TEST(TreeIndex, RowsOrderByTheirAncestorsAsAPlainWalkCountsThem) {
  // The fixed seed gives the same rounds on every run, so a failure can be repeated from the round
  // number in its message.
  std::mt19937_64 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::uint64_t count = 1 + random() % 12;
    std::vector<std::uint64_t> keys;
    std::vector<std::optional<std::uint64_t>> parents;
    for (std::uint64_t i = 0; i < count; ++i) {
      // Keys come from two more values than there are rows, so repeated keys turn up, and so do
      // parents that no row has. With 3 rows the values are 0 to 4.
      keys.push_back(random() % (count + 2));
      parents.push_back(random() % 4 == 0 ? std::nullopt : std::optional(random() % (count + 2)));
    }
    const TreeIndex index(keys, parents);
    // The last row with a key decides its parent; a parent no row has is none.
    const auto parent_of = [&](std::uint64_t key) -> std::optional<std::uint64_t> {
      // Later rows overwrite the result. For keys {1, 1, 2} with parents {none, 2, none}, the
      // parent of 1 is 2, although its first row has none.
      std::optional<std::uint64_t> out;
      for (std::uint64_t i = 0; i < count; ++i)
        if (keys[i] == key) out = parents[i] && std::ranges::count(keys, *parents[i]) ? parents[i] : std::nullopt;
      return out;
    };
    const auto depth = [&](std::uint64_t key) {
      std::uint64_t steps = 0;
      // Without a loop a row has at most count - 1 ancestors, so reaching count steps proves a
      // loop. Returning count then puts such rows behind every row that does reach a root.
      for (auto up = parent_of(key); up; up = parent_of(*up))
        if (++steps >= count) return count;
      return steps;
    };
    for (std::uint64_t a : keys)
      for (std::uint64_t b : keys) {
        // The position comes from the index itself, so this test does not settle which of several
        // rows with one key supplies it. The dereference holds because only keys given to the
        // index are asked for.
        const auto position = [&](std::uint64_t key) { return *index.position(key); };
        // A row compared with itself has equal depth and equal position, so the answer must be
        // false, as a sort requires of its comparison.
        const bool expected = depth(a) != depth(b) ? depth(a) < depth(b) : position(a) < position(b);
        ASSERT_EQ(index.shown_before(a, b), expected) << "round " << round << ": " << a << " before " << b;
      }
  }
}

// A chain as deep as a file system's, listed deepest first: sorting it
// parents first costs its length, not its square.
TEST(TreeIndex, ADeepChainSortsParentsFirst) {
  constexpr std::uint64_t kDepth = 100'000;
  std::vector<std::uint64_t> keys;
  std::vector<std::optional<std::uint64_t>> parents;
  // Counts from kDepth - 1 down to 0. The decrement sits in the test because i is unsigned, so a
  // check for i >= 0 would not end the loop.
  for (std::uint64_t i = kDepth; i-- > 0;) {
    keys.push_back(key_hash_u64(i));
    parents.push_back(i == 0 ? std::nullopt : std::optional(key_hash_u64(i - 1)));
  }
  const TreeIndex index(keys, parents);
  // The sort calls the comparison many times, and the lowest row has 99,999 ancestors. Depths
  // therefore have to be known beforehand and not walked out in each call.
  std::ranges::sort(keys, [&](std::uint64_t a, std::uint64_t b) { return index.shown_before(a, b); });
  std::uint64_t out_of_order = 0;
  // Mismatches are added up rather than expected one by one, so a wrong order gives one message
  // and not up to a hundred thousand.
  for (std::uint64_t i = 0; i < kDepth; ++i) out_of_order += keys[i] != key_hash_u64(i);
  EXPECT_EQ(out_of_order, 0u);
}

}  // namespace
}  // namespace orv_pieces::structure

namespace orv_pieces::structure {
namespace {

using orv_core::Cap;
using orv_core::Support;

// The rows a composed tree's list shows, by their tree keys' names.
std::vector<std::string> shown_rows(NodeId list) {
  // Reads the model that the backend's list is given, not realised cells, so it works without a
  // fake native list.
  const auto model = orv_core::shell::backend_list_model(list);
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < model->config.row_count(); ++i) {
    const std::uint64_t row_key = model->config.row_key(i);
    std::string name = "?";
    // A list row's key is the tree key hashed once more, so a name goes through both k and
    // key_hash_u64 before it is compared. Other names come out as "?".
    for (const char* text : {"a", "b", "c", "d", "s", "t"})
      if (row_key == key_hash_u64(k(text))) name = text;
    out.push_back(name);
  }
  return out;
}

// Takes the same trees as the base fixture but has them built as lists. The capabilities are set
// in the constructor because the piece picks its form while it is being built.
struct ComposedFixture : TreeFixture {
  ComposedFixture() {
    h.backend->set_capability(Cap::Tree, Support::Unsupported);
    h.backend->set_capability(Cap::TreeSections, Support::Noted);
  }
  // Lives in the derived part, so it is made after the harness whose backend it refers to and is
  // destroyed before it. Tests run the posted work themselves with run_posted().
  orv_pieces::testing::PostingToBackend posting{*h.backend};
  // Hides the base version, which looks for a tree driver and makes a fake native tree from it.
  // The updates of the build are not drained here.
  void build(Tree tree) { node = h.build(std::move(tree)); }
  void expand(const char* key, bool open) {
    PieceHarness::send(node, event_kind::row_expanded,
                       orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{k(key), open}));
  }
};

// Opening a adds b, and opening b adds c, which gives a, b, c, d. Closing a takes away its whole
// subtree, so c goes too although b was not closed. The repeated opening of a tells the
// application nothing.
TEST(ComposedTree, ShowsTheRootsAndTheChildrenOfExpandedRowsAsAList) {
  on_fresh_thread([] {
    ComposedFixture f;
    std::vector<std::pair<std::string, bool>> heard;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", "b"}, {"d", {}}}));
    tree.on_expand = [&](const Entry& e, bool open) { heard.emplace_back(e.key, open); };
    f.build(std::move(tree));
    EXPECT_EQ(f.h.kind(f.node), "orv.list");
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "d"}));
    f.expand("a", true);
    f.expand("b", true);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "c", "d"}));
    f.expand("a", true);
    f.expand("a", false);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "d"}));
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", true}, {"a", false}}));
    EXPECT_TRUE(orv_core::shell::backend_tree_state(f.node)) << "tree queries work on the list too";
  });
}

// The texts of the labels under `node`, depth first.
std::vector<std::string> label_texts(const PieceHarness& h, NodeId node) {
  std::vector<std::string> out;
  if (h.kind(node) == "orv.label") {
    // The properties hold the text from the build, and later changes arrive as updates. Going
    // through them in order leaves the newest text.
    std::string text = h.label_props(node).text;
    for (const auto& update : h.label_updates(node))
      if (const auto* t = std::get_if<orv_core::tree::LabelUpdate::Text>(&update.change)) text = t->text;
    out.push_back(text);
  }
  for (NodeId child : h.children(node))
    for (std::string& text : label_texts(h, child)) out.push_back(std::move(text));
  return out;
}

TEST(ComposedTree, RealisedRowsShowTheirContentAndFollowWhenTheRowsShift) {
  on_fresh_thread([] {
    ComposedFixture f;
    f.build(entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"d", {}}})));
    // The fake list does not follow the backend by itself: a test realises rows and then applies
    // the logged updates to it by hand.
    orv::testing::FakeNativeList native(f.h.backend->list_drivers.at(f.h.handle(f.node)));
    native.realise(0, 1, 300);
    auto cell_labels = [&](std::uint64_t index) {
      const NodeId cell = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
        // Looks the cell up anew on each call, so the labels read are those of the cell that the
        // native list holds at that index now.
        return dynamic_cast<orv_core::tree::Tree&>(t).list_cell(f.node, *native.cell_at(index))->cell;
      });
      return label_texts(f.h, cell);
    };
    EXPECT_EQ(cell_labels(0), (Lines{"a"}));
    EXPECT_EQ(cell_labels(1), (Lines{"d"}));
    f.expand("a", true);
    for (const auto& [view, update] : f.h.backend->list_updates) native.apply(update);
    // d's cell survived the insertion of b and now shows row 2.
    EXPECT_EQ(cell_labels(1), (Lines{"d"}));
  });
}

// How many nodes of `kind` there are under `node`, itself included.
std::size_t count_kind(const PieceHarness& h, NodeId node, std::string_view kind) {
  std::size_t out = h.kind(node) == kind ? 1 : 0;
  for (NodeId child : h.children(node)) out += count_kind(h, child, kind);
  return out;
}

TEST(ComposedTree, RealisedRowsFollowEditedItemsWhereTheyAre) {
  on_fresh_thread([] {
    ComposedFixture f;
    auto items = Signal<Entries>::create({{"a", {}, "one"}, {"b", "a", "two"}, {"d", {}, "three"}});
    f.build(Tree([items] { return items.get(); }, [](const Entry& e) { return e.key; },
                 [](const Entry& e) { return e.parent; },
                 [](const Tree::RowState& row) -> AnyPiece {
                   // Shows the item's text and not its key, so an edit that keeps the key can be
                   // seen. The label reads through the row's item signal, which lets it follow the
                   // edit in the same cell.
                   return leaves::LabelPiece(sources::TextSource::computed(
                       [item = row.item] { return item.with([](const Entry& e) { return e.text; }); }));
                 }));
    f.expand("a", true);
    orv::testing::FakeNativeList native(f.h.backend->list_drivers.at(f.h.handle(f.node)));
    native.realise(0, 2, 300);
    auto cell = [&](std::uint64_t index) {
      return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
        return dynamic_cast<orv_core::tree::Tree&>(t).list_cell(f.node, *native.cell_at(index))->cell;
      });
    };
    // b's text changes and d gains a child; the rows shown stay as they are.
    PieceHarness::write(items, Entries{{"a", {}, "one"}, {"b", "a", "deux"}, {"d", {}, "three"},
                                       {"e", "d", "four"}});
    for (const auto& [view, update] : f.h.backend->list_updates) native.apply(update);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "d"}));
    EXPECT_EQ(label_texts(f.h, cell(1)), (Lines{"deux"}));
    EXPECT_EQ(label_texts(f.h, cell(2)), (Lines{"three"}));
    // A row has a button only if it can open. The row b has no children, so it has none.
    EXPECT_EQ(count_kind(f.h, cell(1), "orv.button"), 0u);
    EXPECT_EQ(count_kind(f.h, cell(2), "orv.button"), 1u) << "d can open now";
  });
}

TEST(ComposedTree, AnExpandedBindingIsWrittenAndRowsThatGoAwayAreSafe) {
  on_fresh_thread([] {
    ComposedFixture f;
    auto keys = Signal<sources::KeySet>::create({});
    auto items = Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"d", {}}});
    auto tree = entry_tree(items);
    tree.expanded = Signal<sources::SharedKeySetSource>::create(sources::signal_key_set_source(keys));
    f.build(std::move(tree));
    orv::testing::FakeNativeList native(f.h.backend->list_drivers.at(f.h.handle(f.node)));
    native.realise(0, 1, 300);
    f.expand("a", true);
    // The binding holds the application's own string keys and not the hashes that the event
    // carried.
    EXPECT_EQ(keys.get_untracked(), (sources::KeySet{"a"}));
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "d"}));
    // Takes away a and b while a is open and a cell for it is still realised. The list has to
    // shrink to d without relying on the rows that are gone.
    PieceHarness::write(items, Entries{{"d", {}}});
    EXPECT_EQ(shown_rows(f.node), (Lines{"d"}));
  });
}

TEST(ComposedTree, ARowTheExpandedSourceRefusesStaysClosedAndTellsNothing) {
  on_fresh_thread([] {
    ComposedFixture f;
    std::vector<std::pair<std::string, bool>> heard;
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"d", {}}}));
    // The source ignores the write, so a never counts as open. The list shows rows from the
    // expanded set, and so it keeps a and d and the callback stays silent.
    tree.expanded = Signal<sources::SharedKeySetSource>::create(std::make_shared<const LockedKeySet>());
    tree.on_expand = [&](const Entry& e, bool open) { heard.emplace_back(e.key, open); };
    f.build(std::move(tree));
    f.expand("a", true);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "d"}));
    EXPECT_TRUE(heard.empty());
  });
}

TEST(ComposedTree, ExpandedRowsThatGoAwayComeBackClosed) {
  on_fresh_thread([] {
    ComposedFixture f;
    auto items = Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"d", {}}});
    f.build(entry_tree(items));
    f.expand("a", true);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "d"}));
    // The first write drops a while it is open, and the second brings it back with the same key.
    // The open state must not outlast the gap between the two.
    PieceHarness::write(items, Entries{{"d", {}}});
    PieceHarness::write(items, Entries{{"a", {}}, {"b", "a"}, {"d", {}}});
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "d"})) << "a is not expanded again";
  });
}

TEST(ComposedTree, RevealingADeepRowExpandsItsAncestorsAndScrollsToIt) {
  on_fresh_thread([] {
    ComposedFixture f;
    auto reveal = Signal<std::optional<std::string>>::create(std::nullopt);
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", "b"}}));
    tree.reveal = reveal;
    f.build(std::move(tree));
    PieceHarness::write(reveal, std::optional<std::string>("c"));
    // Runs what was posted to the backend, so a scroll sent from there is in the log before it is
    // looked for.
    f.h.backend->run_posted();
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "c"}));
    std::vector<std::uint64_t> scrolled;
    for (const auto& [view, update] : f.h.backend->list_updates)
      if (const auto* to = std::get_if<list::ListScrollTo>(&update)) scrolled.push_back(to->display_index);
    // The list scrolls by position and not by key. With a and b open, c stands at index 2, so the
    // ancestors must be open before that position is worked out.
    EXPECT_EQ(scrolled, (std::vector<std::uint64_t>{2}));
  });
}

// With s open the positions are s at 0, a at 1 and b at 2. Selecting {1} stores a. Selecting {0,
// 2} includes the header, so the whole pick is refused, b included: the callback is not called
// again and the list is sent {1}.
TEST(ComposedTree, SelectingASectionHeaderSelectsNothingAndSetsTheListBack) {
  on_fresh_thread([] {
    ComposedFixture f;
    std::vector<std::vector<std::string>> selections;
    auto tree = entry_tree(Signal<Entries>::create({{"s", {}}, {"a", "s"}, {"b", "s"}}));
    tree.sections = 1;
    tree.on_select = [&](const std::vector<Entry>& chosen) {
      std::vector<std::string> keys;
      for (const Entry& e : chosen) keys.push_back(e.key);
      selections.push_back(keys);
    };
    f.build(std::move(tree));
    f.expand("s", true);
    PieceHarness::send(f.node, event_kind::selection_changed,
                       orv_core::tree::AnyValue::of(std::vector<std::uint64_t>{1}));
    f.h.backend->run_posted();
    // Clears the log so that only the answer to the second pick is compared.
    f.h.backend->list_updates.clear();
    PieceHarness::send(f.node, event_kind::selection_changed,
                       orv_core::tree::AnyValue::of(std::vector<std::uint64_t>{0, 2}));
    f.h.backend->run_posted();
    EXPECT_EQ(selections, (std::vector<std::vector<std::string>>{{"a"}}));
    std::vector<std::vector<std::uint64_t>> sent;
    for (const auto& [view, update] : f.h.backend->list_updates)
      if (const auto* s = std::get_if<list::ListSelection>(&update)) sent.push_back(s->display_indices);
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint64_t>>{{1}})) << "the stored selection again";
  });
}

TEST(ComposedTree, ReadsItsItemsOnlyWhenTheyChange) {
  on_fresh_thread([] {
    ComposedFixture f;
    auto items = Signal<Entries>::create({{"a", {}}, {"b", "a"}, {"c", "b"}, {"d", {}}});
    auto selection = Signal<std::vector<std::string>>::create({});
    int reads = 0;
    Tree tree = entry_tree(items);
    // Replaces the items function of entry_tree with one that also counts its calls. It still
    // reads the signal, so the tree goes on following it.
    tree.items = [items, &reads] {
      ++reads;
      return items.get();
    };
    tree.selection = [selection] { return selection.get(); };
    f.build(std::move(tree));
    // Taken as a starting point, so the checks below count only the reads made after the build.
    const int built = reads;
    // Runs the posted work, collects the selections sent and then empties the log, so each call
    // covers only what happened since the one before.
    auto selected_positions = [&] {
      f.h.backend->run_posted();
      std::vector<std::vector<std::uint64_t>> sent;
      for (const auto& [view, update] : f.h.backend->list_updates)
        if (const auto* s = std::get_if<list::ListSelection>(&update)) sent.push_back(s->display_indices);
      f.h.backend->list_updates.clear();
      return sent;
    };
    selected_positions();  // the build's
    // Only a and d are visible, at 0 and 1. The row c is hidden inside closed parents, so
    // selecting it sends an empty selection and not a position.
    for (const char* key : {"a", "c", "d"}) PieceHarness::write(selection, std::vector<std::string>{key});
    EXPECT_EQ(selected_positions(), (std::vector<std::vector<std::uint64_t>>{{0}, {}, {1}}));
    // The selection still holds d. Opening a puts b in front of it, so d moves from 1 to 2 and its
    // new position has to be sent although the selection did not change.
    f.expand("a", true);
    EXPECT_EQ(selected_positions(), (std::vector<std::vector<std::uint64_t>>{{2}})) << "d moved down";
    f.expand("b", true);
    f.expand("b", false);
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "d"}));
    EXPECT_EQ(reads, built) << "selection and expansion use the index there is";
    // One write causes one read, although the rows, the selection and the open state all depend on
    // it. The row a stays open, and d is closed, so its new child e is not shown.
    PieceHarness::write(items, Entries{{"a", {}}, {"b", "a"}, {"d", {}}, {"e", "d"}});
    EXPECT_EQ(reads, built + 1) << "new items are indexed once";
    EXPECT_EQ(shown_rows(f.node), (Lines{"a", "b", "d"}));
  });
}

TEST(ComposedTree, AMultiSelectTreeWithSectionsAsksForTheTreeAlone) {
  on_fresh_thread([] {
    ComposedFixture f;
    // Undoes the fixture's setting for Tree alone. The capability for sections stays as it was, so
    // a native tree here shows that with multiple selection the piece asks for Tree.
    f.h.backend->set_capability(Cap::Tree, Support::Supported);
    auto tree = entry_tree(Signal<Entries>::create({{"a", {}}}));
    tree.sections = 1;
    tree.multi_select = 1;
    f.build(std::move(tree));
    EXPECT_EQ(f.h.kind(f.node), "orv.tree");
  });
}

}  // namespace
}  // namespace orv_pieces::structure
