// Automation steps on a tree piece right after the application changed its
// items, before the turn that would show the change has run: a row the
// application just removed is refused as not there, and nothing of it
// reaches the application's handlers; a row it just added is found at once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/step_executor.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace tree_steps {

namespace steps = orv_script_protocol::steps;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

struct Item {
  std::string key;
  std::optional<std::string> parent;
};
using ItemTree = orv_pieces::structure::TreePiece<Item>;

// "ok", or "failed <error>", then " (retryable)" when it may be retried.
std::string shown(const orv_script_protocol::Response& answer) {
  std::string text = answer.ok ? "ok" : "failed";
  if (answer.error) text += " " + *answer.error;
  if (answer.retryable) text += " (retryable)";
  return text;
}

// A movable tree of the items "a" (with child "a1") and "b", whose rows
// carry their keys as element identifiers, hearing every expansion and move.
struct TreeApp {
  explicit TreeApp(PiecePipeline& pipeline) {
    ItemTree tree([items = items] { return items.get(); }, [](const Item& item) { return item.key; },
                  [](const Item& item) { return item.parent; },
                  [](const ItemTree::RowState& row) -> AnyPiece {
                    return LabelPiece(TextSource::computed([item = row.item] { return item.get().key; }));
                  });
    tree.row_id = [](const Item& item) { return item.key; };
    tree.movable = 1;
    tree.on_expand = [this](const Item& item, bool open) { heard.push_back((open ? "open " : "close ") + item.key); };
    tree.on_move = [this](const Item& item, const std::optional<Item>& parent, std::uint64_t, std::uint64_t) {
      heard.push_back("move " + item.key + " under " + (parent ? parent->key : std::string("top")));
    };
    pipeline.build(orv_pieces::dress(std::move(tree)).id("tree"));
  }
  void write(std::vector<Item> now) { items.set(std::move(now)); }

  Signal<std::vector<Item>> items =
      Signal<std::vector<Item>>::create({{"a", std::nullopt}, {"a1", "a"}, {"b", std::nullopt}});
  std::vector<std::string> heard;
};

std::string run(const orv_script_protocol::Step& step) {
  static std::uint32_t sequence = 0;
  return shown(orv_script::run_step_on_ui_thread(step, ++sequence));
}

TEST(TreeSteps, ActOnTheRowsTheApplicationLeft) {
  const std::vector<Item> without_b{{"a", std::nullopt}, {"a1", "a"}};
  const std::vector<Item> with_c{{"a", std::nullopt}, {"a1", "a"}, {"b", std::nullopt}, {"c", std::nullopt}};
  struct Case {
    const char* what;
    std::vector<Item> written;
    orv_script_protocol::Step step;
    std::string answer;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"expand a removed row", without_b, steps::Expand{.id = "tree", .row = "b", .expanded = true},
       R"(failed expand "tree": no row "b" (retryable))", {}},
      {"move a removed row", without_b, steps::TreeMove{.id = "tree", .row = "b", .parent = "a"},
       R"(failed tree_move "tree": no row "b" (retryable))", {}},
      {"move under a removed parent", without_b, steps::TreeMove{.id = "tree", .row = "a1", .parent = "b"},
       R"(failed tree_move "tree": no parent row "b" (retryable))", {}},
      {"expand an added row", with_c, steps::Expand{.id = "tree", .row = "c", .expanded = true}, "ok",
       {"open c"}},
      {"move an added row", with_c, steps::TreeMove{.id = "tree", .row = "c", .parent = "a"}, "ok",
       {"move c under a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PiecePipeline pipeline;
    TreeApp app(pipeline);
    app.write(c.written);  // the step comes before the turn that shows it
    EXPECT_EQ(run(c.step), c.answer);
    pipeline.settle();
    EXPECT_EQ(app.heard, c.heard);
  }
}

}  // namespace tree_steps
}  // namespace orv_toolkit_winui::headless
