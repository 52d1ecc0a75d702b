#include "orv/core/shell/tree_direct.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fault_of.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::fault_of;
using orv_core::testing::InstalledOps;
using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

// Records kind and text of what a node receives.
class TextRecorder final : public tree::NodeHandler {
 public:
  // Keeps a reference, so the log must outlive the last event delivered to this handler.
  explicit TextRecorder(std::vector<std::string>& log) : log_(log) {}
  void handle(const NativeEvent& event) override {
    std::string line = std::to_string(event.kind);
    // payload_as gives null for another payload type, so an event that carries neither type logs
    // its kind alone. Kind 1 with the string "Porto" becomes "1 Porto".
    if (const auto* text = event.payload_as<std::string>()) line += " " + *text;
    // The cast makes the number print as a whole number, which is why the expected lines end in a
    // plain 0.
    if (const auto* s = event.payload_as<SynthesizedText>())
      line += " " + s->value + " " + s->name + " " + std::to_string(static_cast<std::uint64_t>(s->number));
    log_.push_back(line);
  }

 private:
  std::vector<std::string>& log_;
};

// Counts the URLs that got through to the backend. The opening bracket in the prefix keeps longer
// call names out.
std::size_t opened(const InstalledTree& t) {
  return std::ranges::count_if(t.fake->calls(),
                               [](const std::string& c) { return c.starts_with("open_url("); });
}

TEST(TreeDirect, ALabelGetsASynthesizedTextEventAndTypingAddsTheChange) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId label = t.add("orv.label");
    std::vector<std::string> log;
    backend_call([&](tree::NodeOps& ops) { ops.add_handler(label, std::make_shared<TextRecorder>(log)); });

    set_node_text(label, "Lisbon");
    EXPECT_EQ(log, (std::vector<std::string>{"43 Lisbon orv:synthesized-text 0"}));

    log.clear();
    // Typing gives two events in a fixed order: the synthesized text first, then kind 1 with the
    // plain string. The log is read only after after_backend_call(), so the test does not settle
    // which of the two calls delivers the second event.
    type_text_into_node(label, "Porto");
    after_backend_call();
    EXPECT_EQ(log, (std::vector<std::string>{"43 Porto orv:synthesized-text 0", "1 Porto"}));
  });
}

// A field shows the text it is given and hears nothing of it: a navigation
// element's text is its search field's query.
TEST(TreeDirect, FieldsShowTheTextAsAnUpdateAndGetNoEvent) {
  // The patterns are matched as substrings. The first has no closing bracket, so further arguments
  // may follow the text in SetText.
  const struct {
    const char* kind;
    const char* update;
  } cases[] = {
      {"orv.text_field", "TextFieldUpdate.SetText(\"Lisbon\""},
      {"orv.text_area", "TextAreaUpdate.Text(\"Lisbon\")"},
      {"orv.nav", "NavSearchUpdate.Text(\"Lisbon\")"},
  };
  for (const auto& c : cases) {
    on_fresh_thread([&] {
      InstalledTree t;
      const NodeId field = t.add(c.kind);
      std::vector<std::string> log;
      backend_call([&](tree::NodeOps& ops) { ops.add_handler(field, std::make_shared<TextRecorder>(log)); });
      // Drops what creating the field logged, so the count of one below belongs to set_node_text
      // alone.
      t.fake->clear_calls();
      set_node_text(field, "Lisbon");
      EXPECT_TRUE(log.empty()) << c.kind;
      EXPECT_EQ(std::ranges::count_if(t.fake->calls(), [&](const std::string& call) { return call.contains(c.update); }),
                1)
          << c.kind;
    });
  }
}

TEST(TreeDirect, ListCallsMakeOneCallEachAndLeaveTheCatchUpToTheirCaller) {
  on_fresh_thread([] {
    // Has to come before InstalledOps, since afterwards this thread has operations installed and
    // the call would not fault.
    EXPECT_EQ(fault_of([] { direct_list_set_selection(NodeId{1, 7}, {}); }),
              "orv: no tree installed on this thread");
    InstalledOps installed;
    bool deferred_ran = false;
    installed.ops->during_operation = [&] {
      installed.ops->during_operation = nullptr;
      // Leaves work behind in the middle of the first call. If any direct call did the catch-up
      // itself, deferred_ran would be true by the end.
      defer_call([&] { deferred_ran = true; });
      mark_events_pending();
    };
    const NodeId list{1, 7};
    direct_list_forget_rows(list, {5, 2, 9});
    direct_list_set_selection(list, {3, 1});
    direct_list_scroll_to_row(list, 12, 1, 2);
    direct_tree_set_selection(list, {40, 41});
    tree_render_drawing(3, 4, {}, 100, 50, 2);
    // Rows are forgotten one call at a time in the order given, not sorted, and the selection
    // keeps its order too. The scroll's last two arguments, 1 and 2, come out in the log as 2 and
    // 1.
    EXPECT_EQ(installed.ops->log,
              (std::vector<std::string>{
                  "list_layout_row 7 5", "list_layout_row 7 2", "list_layout_row 7 9",
                  "list_set_selection 7 3,1", "list_scroll_to_row 7 true 12 2 1",
                  "tree_set_selection 7 40,41", "render_drawing 3 4 0 100 50 2"}));
    EXPECT_FALSE(deferred_ran);
    // The tree is held while this callback runs, so a direct call from inside must fault instead
    // of entering it a second time.
    with_tree([&](tree::NodeOps&) {
      EXPECT_EQ(fault_of([&] { direct_list_forget_rows(list, {1}); }), std::string(kTreeInUse));
    });
  });
}

TEST(TreeDirect, ANativeEventReachesTheNodesHandlers) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    std::vector<std::string> log;
    backend_call([&](tree::NodeOps& ops) { ops.add_handler(node, std::make_shared<TextRecorder>(log)); });
    deliver_native_event(node, NativeEvent{1, tree::AnyValue::of(std::string("Lisbon"))});
    EXPECT_EQ(log, (std::vector<std::string>{"1 Lisbon"}));
  });
}

TEST(TreeDirect, IfFreeReadsAnswerNoneWhileTheTreeIsBusy) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    tree_set_element_id_text(node, "trip:save");
    EXPECT_EQ(node_element_id_if_free(node), "trip:save");
    // Starts with a value, so the nullopt expected below can only come from the read made while
    // the tree was busy.
    std::optional<std::string> inside = "unset";
    with_tree([&](tree::NodeOps&) { inside = node_element_id_if_free(node); });
    EXPECT_EQ(inside, std::nullopt);
    with_tree([&](tree::NodeOps&) { inside = node_label_if_free(node); });
    EXPECT_EQ(inside, std::nullopt);
  });
  // No tree is installed on this thread, and the read still answers nullopt instead of faulting.
  on_fresh_thread([] { EXPECT_EQ(node_label_if_free(NodeId::from_word(3)), std::nullopt); });
}

TEST(TreeDirect, CaptureCollectsUrlsInOrderAndSwitchingOffDropsThem) {
  on_fresh_thread([] {
    InstalledTree t;
    // nullopt means that capture is off; an empty list means that it is on and has caught nothing
    // yet.
    EXPECT_EQ(captured_urls(), std::nullopt);
    set_url_capture(1);
    set_second_capture(1);
    open_external_url("https://a.example/1");
    open_external_url("https://b.example/2");
    EXPECT_EQ(captured_urls(), (std::vector<std::string>{"https://a.example/1", "https://b.example/2"}));
    // A captured URL is kept from the backend, and the second capture has a list of its own that
    // these calls leave empty.
    EXPECT_EQ(opened(t), 0u);
    EXPECT_EQ(second_captured(), std::vector<std::string>{});

    set_url_capture(1);
    EXPECT_EQ(captured_urls(), std::vector<std::string>{}) << "switching on again starts empty";
    set_url_capture(0);
    // For this capture 2 means off, as the nullopt from second_captured() below shows.
    set_second_capture(2);
    EXPECT_EQ(captured_urls(), std::nullopt);
    EXPECT_EQ(second_captured(), std::nullopt);
    open_external_url("https://c.example/3");
    EXPECT_EQ(opened(t), 1u);
  });
}

// A scope is the id without its last part: "trip:open" gives "trip", and "orv::search:go" gives
// "orv::search", so a double colon does not end it. An id with no colon is its own scope, and a
// command without an id adds nothing. "trip" occurs under both File and Edit but is kept once.
TEST(TreeDirect, MenuScopesDescendIntoSubmenusAndCollapseRepeats) {
  using menu::MenuCommand;
  using menu::MenuItem;
  auto command = [](std::optional<std::string> id) {
    MenuCommand c;
    c.title = "x";
    c.id = std::move(id);
    return MenuItem::command(std::move(c));
  };
  const std::vector<MenuItem> bar = {
      MenuItem::submenu("File", {command("trip:open"), command(std::nullopt)}),
      MenuItem::submenu("Edit", {command("trip:save"), MenuItem::submenu("More", {command("orv::search:go")})}),
      command("plain"),
  };
  std::set<std::string, std::less<>> scopes;
  collect_element_id_scopes(bar, scopes);
  EXPECT_EQ(scopes, (std::set<std::string, std::less<>>{"orv::search", "plain", "trip"}));
}

}  // namespace
}  // namespace orv_core::shell
