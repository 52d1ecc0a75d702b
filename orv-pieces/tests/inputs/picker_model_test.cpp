// The picker under random use, kept in step with a plain model: the
// application replaces its options (none, some, reordered, the same labels
// over other values, repeated values), relabels them all at once (a new
// language), turns it on and off and writes its selection, alone or
// together with new options; the user chooses rows, also ones that do not
// exist. After every step the selection holds what the model gives, and the
// control (replayed from the updates it received) shows the current labels,
// is usable exactly when enabled with at least one option, and shows the
// selected row whenever the selection is among the options.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::PieceHarness;
using tree::PickerUpdate;

// One option: its value and the name its label is made of.
using Row = std::pair<std::string, std::string>;

constexpr std::array<const char*, 4> kValues{"a", "b", "c", "d"};
constexpr std::array<const char*, 3> kNames{"One", "Two", "Three"};

class PickerModel {
 public:
  explicit PickerModel(std::uint64_t seed) : random_(seed) {
    rows_ = Signal<std::vector<Row>>::create(random_rows());
    selection_ = Signal<std::string>::create(random_value());
    PickerPiece<std::string> piece(
        [rows = rows_, language = language_] {
          std::vector<PickerOption<std::string>> out;
          for (const auto& [value, name] : rows.get())
            out.push_back({value, sources::TextSource::computed([language, name] {
                             return fmt::format("{}{}", name, language.get());
                           })});
          return out;
        },
        selection_);
    piece.enabled = sources::FlagSource::computed([on = on_] { return std::uint8_t(on.get()); });
    piece.style = std::uint8_t(pick(2));
    node_ = h_.build(std::move(piece));

    const auto& props = h_.props_of<tree::PickerProps>(node_);
    shown_labels_ = props.options;
    shown_index_ = props.selected;
    shown_enabled_ = props.enabled;
    chosen_ = selection_.get_untracked();
    // Built showing the first row when the selection is not among the options.
    const auto at = index_of(chosen_);
    EXPECT_EQ(shown_index_, at.value_or(0));
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(steps, [&] { step(); }, [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  std::string random_value() { return pick(6) == 0 ? "z" : kValues[pick(kValues.size())]; }

  std::vector<Row> random_rows() {
    const auto& now = rows_.get_untracked();
    switch (pick(5)) {
      case 0:
        return {};
      case 1: {
        // The same labels over other values.
        std::vector<Row> out = now;
        for (auto& row : out) row.first = kValues[pick(kValues.size())];
        return out;
      }
      case 2: {
        std::vector<Row> out = now;
        std::shuffle(out.begin(), out.end(), random_);
        return out;
      }
      default: {
        std::vector<Row> out(pick(5));
        for (auto& row : out) row = {kValues[pick(kValues.size())], kNames[pick(kNames.size())]};
        return out;
      }
    }
  }

  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& row : rows_.get_untracked()) out.push_back(row.second + language_.get_untracked());
    return out;
  }
  std::optional<std::uint64_t> index_of(const std::string& value) const {
    const auto& rows = rows_.get_untracked();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].first == value) return i;
    return std::nullopt;
  }

  void step() {
    switch (pick(7)) {
      case 0:
      case 1: {
        const auto count = static_cast<std::int64_t>(rows_.get_untracked().size());
        const std::int64_t row = static_cast<std::int64_t>(pick(std::size_t(count) + 2)) - 1;
        log_ = fmt::format("choose {}", row);
        if (row >= 0 && row < count) {
          // The control shows the row the user clicked.
          shown_index_ = std::uint64_t(row);
          chosen_ = rows_.get_untracked()[std::size_t(row)].first;
        }
        PieceHarness::send(node_, event_kind::selected, tree::AnyValue::of(row));
        return;
      }
      case 2: {
        chosen_ = random_value();
        log_ = fmt::format("select '{}'", chosen_);
        PieceHarness::write(selection_, chosen_);
        return;
      }
      case 3: {
        auto rows = random_rows();
        log_ = fmt::format("options {}", rows);
        PieceHarness::write(rows_, std::move(rows));
        return;
      }
      case 4: {
        auto rows = random_rows();
        chosen_ = random_value();
        log_ = fmt::format("options {} and select '{}'", rows, chosen_);
        orv_reactive::batch([&] {
          rows_.set(std::move(rows));
          selection_.set(chosen_);
        });
        return;
      }
      case 5: {
        const std::string language = pick(2) ? "" : "!";
        log_ = fmt::format("language '{}'", language);
        PieceHarness::write(language_, language);
        return;
      }
      default: {
        const bool on = pick(3) != 0;
        log_ = fmt::format("enabled {}", on);
        PieceHarness::write(on_, on);
        return;
      }
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("after {}: options {}, selection '{}'", log_, rows_.get_untracked(),
                             selection_.get_untracked()));
    const auto updates = h_.updates_of<PickerUpdate>(node_);
    for (std::size_t i = seen_; i < updates.size(); ++i) {
      if (const auto* options = std::get_if<PickerUpdate::Options>(&updates[i].change)) {
        shown_labels_ = options->options;
        shown_index_.reset();  // a refilled control shows a row of its own choosing
      } else if (const auto* index = std::get_if<PickerUpdate::SelectedIndex>(&updates[i].change)) {
        EXPECT_LT(index->index, shown_labels_.size()) << "a row the control does not have";
        shown_index_ = index->index;
      } else {
        shown_enabled_ = std::get<PickerUpdate::Enabled>(updates[i].change).enabled;
      }
    }
    seen_ = updates.size();
    EXPECT_EQ(selection_.get_untracked(), chosen_);
    EXPECT_EQ(shown_labels_, labels());
    EXPECT_EQ(shown_enabled_, on_.get_untracked() && !rows_.get_untracked().empty());
    if (const auto at = index_of(chosen_)) {
      EXPECT_EQ(shown_index_, at) << "the row of the selection";
    }
  }

  std::mt19937_64 random_;
  PieceHarness h_;
  Signal<std::vector<Row>> rows_ = Signal<std::vector<Row>>::create({});
  Signal<std::string> language_ = Signal<std::string>::create("");
  Signal<bool> on_ = Signal<bool>::create(true);
  Signal<std::string> selection_ = Signal<std::string>::create("");
  NodeId node_;
  std::string chosen_;
  std::vector<std::string> shown_labels_;
  std::optional<std::uint64_t> shown_index_;
  bool shown_enabled_ = false;
  std::string log_;
  std::size_t seen_ = 0;
};

TEST(PickerModel, TheControlFollowsOptionsSelectionAndFlag) {
  orv_pieces::testing::for_each_model_seed(300, [](std::uint64_t seed) { PickerModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::inputs
