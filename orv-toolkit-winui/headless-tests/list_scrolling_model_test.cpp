// A keyed list of rows of mixed and changing heights, built as the
// application builds one, through the tree and this backend onto the real
// shim: the application asks for rows to be revealed (the first, the last,
// one past the end, one just removed, two in one turn, aligned, animated),
// rows come and go above and below the view and change height, the window
// is resized, and the user scrolls with the wheel, the keys and a finger.
// After every settled turn the offset lies within the extent, the viewport
// is filled with cells that show their rows, the row asked for (by the
// program or by a key) is in view, and the list is idle in the shim and in
// the backend alike: no reveal is left chasing its row.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {
namespace scrolling {

using orv_pieces::AnyPiece;
using orv_pieces::decorators::SizeDecorator;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::NumberSource;
using orv_pieces::sources::TextSource;
using orv_pieces::structure::ScrollRequest;
using orv_reactive::Signal;

struct Item {
  std::uint64_t key = 0;
  double height = 0;
};
using ItemList = orv_pieces::structure::List<Item, std::uint64_t>;

// Mostly ordinary rows, some tall ones and now and then one taller than
// the window.
constexpr std::array kHeights{20.0, 44.0, 44.0, 60.0, 90.0, 150.0, 260.0, 700.0};
constexpr double kSlack = 0.5;

// Rows that show their key at their item's height; the program reveals
// rows through `request`.
ItemList sized_rows(Signal<std::vector<Item>> items, Signal<std::optional<ScrollRequest>> request) {
  ItemList list([items] { return items.get(); }, [](const Item& item) { return item.key; },
                [](const ItemList::RowState& row) -> AnyPiece {
                  return SizeDecorator{
                      LabelPiece(TextSource::computed([item = row.item] { return fmt::format("{}", item.get().key); })),
                      {std::nullopt, NumberSource::computed([item = row.item] { return item.get().height; })}};
                });
  list.on_tap = [](const std::uint64_t&) {};
  list.scroll_requests = orv_pieces::structure::ScrollRequests{[request] { return request.get(); },
                                                               [request] { request.set(std::nullopt); }};
  return list;
}

// Where a realised cell lies in the list's viewport.
struct Placed {
  std::int32_t row = -1;
  double top = 0, height = 0;
  bool visible = false;
  std::string text;
};

std::vector<Placed> placed_cells(const PiecePipeline& pipeline, orv_core::tree::NodeId node) {
  std::vector<Placed> out;
  ElementHandle* list = pipeline.handle(node);
  const orv_ui::Element* element = pipeline.element(node);
  if (list == nullptr || element == nullptr) return out;
  const double origin = element->transform_to_window().apply({0, 0}).y;
  const std::int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
  std::vector<OrvWinuiVisibleCell> cells(std::size_t(std::max(n, 0)));
  orv_winui_list_cells_visible(list, cells.data(), n);
  for (const OrvWinuiVisibleCell& cell : cells) {
    const orv_ui::Element* content = shim::element_of(cell.cell);
    if (content == nullptr) continue;
    out.push_back({cell.row, content->transform_to_window().apply({0, 0}).y - origin, content->actual_size().height,
                   cell.visible != 0, texts_under(*content)});
  }
  return out;
}

class ListScrollingModel {
 public:
  explicit ListScrollingModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (int i = 0; i < 40; ++i) model_.push_back(new_item());
    items_ = Signal<std::vector<Item>>::create(model_);
    request_ = Signal<std::optional<ScrollRequest>>::create(std::nullopt);
    list_node_ = pipeline.build(sized_rows(items_, request_));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  Item new_item() { return {next_key_++, kHeights[random_() % (random_() % 4 == 0 ? kHeights.size() : 5)]}; }
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void publish() { orv_reactive::batch([&] { items_.set(model_); }); }

  // The application reveals `row` (past the end: the last row).
  void reveal(std::uint64_t row) {
    const ScrollRequest request{row, std::uint8_t(random_() % 4), std::uint8_t(random_() % 3 == 0)};
    request_.set(request);
    wanted_ = std::size_t(std::min<std::uint64_t>(row, model_.size() - 1));
    what_ += fmt::format(", reveal {} align {} animated {}", row, request.alignment, request.animated);
    animated_ |= request.animated != 0;
  }

  void step() {
    wanted_.reset();
    animated_ = false;
    const std::uint64_t kind = random_() % 12;
    what_ = fmt::format("step {}", kind);
    const auto at = [this](std::size_t i) { return model_.begin() + std::ptrdiff_t(i); };
    switch (kind) {
      case 0:  // rows come, above or below the view
        for (int n = 1 + int(random_() % 3); n > 0; --n) model_.insert(at(pick(model_.size() + 1)), new_item());
        return publish();
      case 1:  // rows go, many at once now and then: the extent shrinks
        for (int n = random_() % 5 == 0 ? 30 : 1; n > 0 && model_.size() > 1; --n) model_.erase(at(pick(model_.size())));
        return publish();
      case 2:  // rows change height
        for (int n = 1 + int(random_() % 6); n > 0; --n) model_[pick(model_.size())].height = new_item().height;
        return publish();
      case 3: {  // the first, the last, any row, or one past the end
        const std::uint64_t kinds[] = {0, model_.size() - 1, pick(model_.size()), model_.size() + random_() % 5};
        return reveal(kinds[random_() % 4]);
      }
      case 4: {  // a row just removed: its place is revealed
        const std::size_t gone = pick(model_.size());
        if (model_.size() > 1) model_.erase(at(gone));
        publish();
        return reveal(gone);
      }
      case 5: {  // two reveals in one turn: the later one wins
        reveal(pick(model_.size()));
        return reveal(pick(model_.size()));
      }
      case 6: {  // a reveal while rows around it change height
        const std::size_t row = pick(model_.size());
        for (int n = 1 + int(random_() % 8); n > 0; --n) model_[pick(model_.size())].height = new_item().height;
        publish();
        return reveal(row);
      }
      case 7:  // the window is resized
        height_ = double(160 + random_() % 400);
        pipeline_->window().resize({PiecePipeline::kWidth, height_});
        orv_core::shell::tree_resize_root(PiecePipeline::kWidth, height_);
        return;
      case 8:  // the wheel, up or down a few notches
        orv_ui::test_control::inject_wheel(pipeline_->window(), {150, 100}, double(int(random_() % 9) - 4) * 120);
        return;
      case 9:  // a finger drags the rows and lets go
        return drag();
      default:  // a row is tapped, then a key moves from it
        return key();
    }
  }

  void drag() {
    using orv_ui::PointerPhase;
    const double from = 40 + double(random_() % 100), to = from + double(int(random_() % 200) - 100);
    auto& window = pipeline_->window();
    orv_ui::test_control::inject_pointer(window, PointerPhase::down, {150, from + 40}, orv_ui::PointerDevice::touch);
    for (int i = 1; i <= 4; ++i)
      orv_ui::test_control::inject_pointer(window, PointerPhase::move, {150, from + 40 + (to - from) * i / 4},
                                           orv_ui::PointerDevice::touch);
    orv_ui::test_control::inject_pointer(window, PointerPhase::up, {150, to + 40}, orv_ui::PointerDevice::touch);
    coasting_ = true;
  }

  void key() {
    pipeline_->pass_time();
    std::vector<Placed> shown;
    for (const Placed& cell : placed())
      if (cell.visible && cell.top >= 0 && cell.top + cell.height <= height_) shown.push_back(cell);
    if (shown.empty()) return;
    const Placed cell = shown[pick(shown.size())];
    orv_ui::test_control::click_at(pipeline_->window(), {150, cell.top + cell.height / 2});
    pipeline_->settle();
    const auto row = std::size_t(cell.row), last = model_.size() - 1;
    const std::pair<std::uint32_t, std::optional<std::size_t>> keys[] = {
        {orv_ui::kKeyUp, row == 0 ? 0 : row - 1}, {orv_ui::kKeyDown, std::min(row + 1, last)},
        {orv_ui::kKeyHome, 0},  {orv_ui::kKeyEnd, last}, {orv_ui::kKeyPageUp, std::nullopt},
        {orv_ui::kKeyPageDown, std::nullopt}};
    const auto& [code, lands] = keys[random_() % std::size(keys)];
    orv_ui::test_control::inject_key(pipeline_->window(), code, true);
    orv_ui::test_control::inject_key(pipeline_->window(), code, false);
    wanted_ = lands;
    what_ += fmt::format(", key {:#x} from row {}", code, row);
  }

  std::vector<Placed> placed() const { return placed_cells(*pipeline_, list_node_); }

  bool settling() const { return orv_winui_list_settling(pipeline_->handle(list_node_)) != 0; }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} ({}, {} rows)", seed_, when, what_, model_.size()));
    // An animated reveal and a finger's coasting take time to end.
    if (animated_ || std::exchange(coasting_, false)) pipeline_->pass_time();
    double extent = 0, offset = 0, viewport = 0;
    orv_winui_list_metrics(pipeline_->handle(list_node_), &extent, &offset, &viewport);
    ASSERT_GT(viewport, 0);
    EXPECT_GE(offset, -kSlack);
    EXPECT_LE(offset, std::max(0.0, extent - viewport) + kSlack) << "scrolled past the end";

    const std::vector<Placed> cells = placed();
    std::vector<std::pair<double, double>> spans;
    const Placed* revealed = nullptr;
    for (const Placed& cell : cells) {
      ASSERT_GE(cell.row, 0);
      ASSERT_LT(std::size_t(cell.row), model_.size()) << "a cell realised past the last row";
      EXPECT_EQ(cell.text, fmt::format("{}", model_[std::size_t(cell.row)].key)) << "row " << cell.row;
      if (cell.visible) spans.emplace_back(cell.top, cell.top + cell.height);
      if (wanted_ && std::size_t(cell.row) == *wanted_) revealed = &cell;
    }
    // The viewport is filled down to the end of the rows.
    std::ranges::sort(spans);
    double filled = 0;
    for (const auto& [top, bottom] : spans)
      if (top <= filled + kSlack) filled = std::max(filled, bottom);
    EXPECT_GE(filled, std::min(viewport, extent - offset) - kSlack) << "the list is left partly blank";

    if (wanted_) {
      ASSERT_NE(revealed, nullptr) << "row " << *wanted_ << " was asked for and is not realised";
      const double top = revealed->top, bottom = revealed->top + revealed->height;
      EXPECT_TRUE((top >= -kSlack && bottom <= viewport + kSlack) || (top <= kSlack && bottom >= viewport - kSlack))
          << "row " << *wanted_ << " at " << top << ".." << bottom << " of " << viewport;
    }
    // The loop is idle: no reveal is left pending, and the backend agrees.
    EXPECT_FALSE(settling()) << "a reveal never landed";
    EXPECT_TRUE(pipeline_->backend().is_idle()) << "the backend is still busy";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId list_node_;
  std::vector<Item> model_;
  std::uint64_t next_key_ = 1;
  double height_ = PiecePipeline::kHeight;
  std::optional<std::size_t> wanted_;
  std::string what_ = "built";
  bool animated_ = false, coasting_ = false;
  Signal<std::vector<Item>> items_;
  Signal<std::optional<ScrollRequest>> request_;
};

// A row goes and the row now in its place is revealed in the same turn,
// among rows of mixed heights some of which the list has not measured:
// the rows around it are measured only after the reveal moved the view,
// and the row must still be in view once they are.
TEST(ListScrolling, ARowRevealedWhereOneWentStaysInViewOnceTheRowsAroundAreMeasured) {
  struct Case {
    std::uint64_t from, row;
    double viewport;
  };
  for (const Case c : {Case{39, 13, 480}, Case{39, 14, 480}, Case{39, 11, 380}, Case{0, 31, 380}}) {
    std::thread([c] {
      SCOPED_TRACE(fmt::format("from {}, {} goes and is revealed, viewport {}", c.from, c.row, c.viewport));
      PiecePipeline pipeline;
      const double heights[] = {20, 44, 60, 90, 150, 260};
      std::vector<Item> rows;
      for (std::uint64_t k = 0; k < 40; ++k) rows.push_back({k, heights[(k + k / 7) % 6]});
      auto items = Signal<std::vector<Item>>::create(rows);
      auto request = Signal<std::optional<ScrollRequest>>::create(std::nullopt);
      const orv_core::tree::NodeId list = pipeline.build(sized_rows(items, request));
      pipeline.window().resize({PiecePipeline::kWidth, c.viewport});
      orv_core::shell::tree_resize_root(PiecePipeline::kWidth, c.viewport);
      pipeline.settle();
      if (c.from != 0) request.set(ScrollRequest{c.from, 1, 0});
      pipeline.settle();
      rows.erase(rows.begin() + std::ptrdiff_t(c.row));
      orv_reactive::batch([&] { items.set(rows); });
      request.set(ScrollRequest{c.row, 0, 0});
      pipeline.settle();
      const std::vector<Placed> cells = placed_cells(pipeline, list);
      const auto it = std::ranges::find(cells, std::int32_t(c.row), &Placed::row);
      ASSERT_NE(it, cells.end()) << "the row is not realised";
      const double top = it->top, bottom = it->top + it->height;
      EXPECT_TRUE(top >= -kSlack && bottom <= c.viewport + kSlack) << "the row lies at " << top << ".." << bottom;
      EXPECT_EQ(orv_winui_list_settling(pipeline.handle(list)), 0) << "the reveal never landed";
    }).join();
  }
}

// The last row is revealed at the end from the top of tall rows that end in
// short ones: the estimate overshoots, the view is pulled back inside the
// rows as they are measured, and one more row, of another height, comes
// into the cells above the target only then. The row must still end at the
// bottom edge once that row is measured.
TEST(ListScrolling, TheLastRowRevealedAtTheEndStaysThereOnceTheRowsTheViewWasPulledBackToAreMeasured) {
  struct Case {
    std::uint64_t other;  // rows from the end to the one of another height
    double height, viewport;
  };
  for (const Case c : {Case{8, 90, 200}, Case{9, 60, 220}, Case{15, 90, 380}}) {
    std::thread([c] {
      SCOPED_TRACE(fmt::format("row {} from the end {} high, viewport {}", c.other, c.height, c.viewport));
      PiecePipeline pipeline;
      constexpr std::uint64_t kRows = 30;
      std::vector<Item> rows;
      for (std::uint64_t k = 0; k < kRows; ++k) rows.push_back({k, k < 10 ? 150 : k == kRows - c.other ? c.height : 20});
      auto items = Signal<std::vector<Item>>::create(rows);
      auto request = Signal<std::optional<ScrollRequest>>::create(std::nullopt);
      const orv_core::tree::NodeId list = pipeline.build(sized_rows(items, request));
      pipeline.window().resize({PiecePipeline::kWidth, c.viewport});
      orv_core::shell::tree_resize_root(PiecePipeline::kWidth, c.viewport);
      pipeline.settle();
      request.set(ScrollRequest{kRows - 1, 3, 0});
      pipeline.settle();
      const std::vector<Placed> cells = placed_cells(pipeline, list);
      const auto it = std::ranges::find(cells, std::int32_t(kRows - 1), &Placed::row);
      ASSERT_NE(it, cells.end()) << "the row is not realised";
      EXPECT_NEAR(it->top + it->height, c.viewport, kSlack) << "the row lies at " << it->top << ".." << it->top + it->height;
      EXPECT_EQ(orv_winui_list_settling(pipeline.handle(list)), 0) << "the reveal never landed";
    }).join();
  }
}

// A run the model found: the last row is revealed (End) while a row in
// view comes back shorter than it was last shown, so the extent shrinks
// and the layout pulls the view back after the reveal's check has run; the
// row the view then reaches above, now taller, pushed the row out of view.
TEST(ListScrollingModel, TheRowAKeyRevealedStaysInViewWhenTheLayoutPullsTheViewBack) {
  std::thread([] { ListScrollingModel(642).run(39); }).join();
}

// A run the model found: a reveal while rows change height lets the view
// reach past the extent the list then settles at, which is the height its
// rows had before, so no layout measured the list again and a drag to the
// end went on past it.
TEST(ListScrollingModel, ADragToTheEndStopsThereAfterARevealLearntHeightsThatCameBackToTheOldExtent) {
  std::thread([] { ListScrollingModel(50140109).run(49); }).join();
}

TEST(ListScrollingModel, RevealedRowsLandAndTheViewStaysFilledAfterEachTurn) {
  for_each_model_seed(100, [&](std::uint64_t seed) { ListScrollingModel(seed).run(120); });
}

}  // namespace scrolling
}  // namespace
}  // namespace orv_toolkit_winui::headless
