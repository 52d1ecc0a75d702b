// A text field under random use, kept in step with a plain model: the user
// types texts longer and shorter than the field's limit, submits and moves
// the focus; the application writes the text and, while its filter is on,
// rewrites every text to lower case from an effect of its own (made before
// or after the field). After every step the bound text is the model's and
// the field shows it; a text sent as the user's own edit is the one the
// field shows already.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>

#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::PieceHarness;

constexpr std::array<const char*, 9> kTexts{"", "a", "A", "ab", "aB", "abc", "ABCD", "\xC3\xA9t\xC3\xA9", "xyzzy"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class TextFieldModel {
 public:
  explicit TextFieldModel(std::uint64_t seed) : random_(seed) {
    const std::optional<std::uint32_t> limits[] = {std::nullopt, 0, 2, 3};
    limit_ = limits[pick(4)];
    const bool filter_first = pick(2) == 0;
    if (filter_first) make_filter();
    TextFieldPiece piece(text_);
    piece.max_length = limit_;
    node_ = h_.build(std::move(piece));
    if (!filter_first) make_filter();
    shown_ = h_.props_of<tree::TextFieldProps>(node_).text;
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(steps, [&] { step(); history_ += log_ + "; "; }, [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // The application's own rule for its text, applied whenever either changes.
  void make_filter() {
    orv_reactive::Effect::create([text = text_, on = filter_] {
      if (!on.get()) return;
      const std::string now = text.get();
      if (lower(now) != now) text.set(lower(now));
    });
  }
  std::string kept(std::string text) const { return filter_.get_untracked() ? lower(std::move(text)) : text; }

  void step() {
    switch (pick(6)) {
      case 0:
      case 1: {
        std::string typed = kTexts[pick(kTexts.size())];
        log_ = fmt::format("type '{}'", typed);
        shown_ = typed;
        const std::string cut = limit_ ? cut_to_characters(typed, *limit_).value_or(typed) : typed;
        model_ = kept(cut);
        PieceHarness::send(node_, event_kind::text_changed, tree::AnyValue::of(std::move(typed)));
        return;
      }
      case 2: {
        const std::string written = kTexts[pick(kTexts.size())];
        log_ = fmt::format("write '{}'", written);
        model_ = kept(written);
        PieceHarness::write(text_, written);
        return;
      }
      case 3: {
        const bool on = pick(2) == 0;
        log_ = fmt::format("filter {}", on);
        PieceHarness::write(filter_, on);
        model_ = kept(model_);
        return;
      }
      case 4:
        log_ = "submit";
        PieceHarness::send(node_, event_kind::submit);
        return;
      default: {
        const std::uint8_t gained = pick(2);
        log_ = gained ? "focus gained" : "focus lost";
        PieceHarness::send(node_, event_kind::focus_changed, tree::AnyValue::of(gained));
        return;
      }
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("limit {}, after {}", limit_ ? fmt::format("{}", *limit_) : "none", history_));
    const auto updates = h_.updates_of<tree::TextFieldUpdate>(node_);
    for (std::size_t i = seen_; i < updates.size(); ++i) {
      const auto* set = std::get_if<tree::TextFieldUpdate::SetText>(&updates[i].change);
      if (!set) continue;
      if (set->from_edit) EXPECT_EQ(set->text, shown_) << "an echo of a text the field does not show";
      else shown_ = set->text;
    }
    seen_ = updates.size();
    EXPECT_EQ(text_.get_untracked(), model_);
    EXPECT_EQ(shown_, model_) << "what the field shows";
  }

  std::mt19937_64 random_;
  PieceHarness h_;
  Signal<std::string> text_ = Signal<std::string>::create("");
  Signal<bool> filter_ = Signal<bool>::create(false);
  std::optional<std::uint32_t> limit_;
  NodeId node_;
  std::string model_;
  std::string shown_;
  std::string log_;
  std::string history_;
  std::size_t seen_ = 0;
};

TEST(TextFieldModel, TheFieldShowsTheTextTheApplicationKeeps) {
  orv_pieces::testing::for_each_model_seed(300, [](std::uint64_t seed) { TextFieldModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::inputs
