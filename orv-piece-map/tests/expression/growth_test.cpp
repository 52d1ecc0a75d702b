// Values an expression builds are bounded: a chain of bindings that doubles
// a text at each level would otherwise ask for terabytes, while the style
// loads (the chain is constant and folds) or for every feature styled.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "expr_support.hpp"
#include "orv/piece_map/expression/label_table.hpp"

namespace orv_piece_map::expression::testing {
namespace {

// ["let", "a0", first, ["let", "a1", combine(a0, a0), ... ["length", ["to-string", aN]]]]:
// aN is 2^levels times as long as the first text. `combine` has $ for the
// previous level.
std::string doubling(std::string_view first, int levels, std::string_view combine = R"(["concat", $, $])") {
  std::string text = R"(["let", "a0", )" + std::string(first);
  for (int i = 1; i <= levels; ++i) {
    const std::string previous = R"(["var", "a)" + std::to_string(i - 1) + R"("])";
    std::string combined;
    for (char c : combine) combined += c == '$' ? previous : std::string(1, c);
    text += R"(, ["let", "a)" + std::to_string(i) + R"(", )" + combined;
  }
  text += R"(, ["length", ["to-string", ["var", "a)" + std::to_string(levels) + R"("]]])";
  return text + std::string(static_cast<std::size_t>(levels) + 1, ']');
}

TEST(ExpressionGrowth, DoublingStopsAtTheBoundWhileFoldingAndPerFeature) {
  constexpr std::string_view kTooComplex = ": Expression is too complex.";
  const std::string format = R"(["format", ["to-string", $], {}, ["to-string", $], {}])";
  struct Case {
    std::string expression;
    std::string outcome;  // the result, or the start of the error before kTooComplex
  };
  const Case cases[] = {
      // Forty levels of an eight-byte text would be 8 TiB: the chain is
      // constant, so parsing folds it and stops at the bound.
      {doubling(R"("abcdefgh")", 40), "parse: invalid: expression["},
      {doubling(R"("abcdefgh")", 40, format), "parse: invalid: expression["},
      // Over a feature's text the chain is evaluated for every feature.
      {doubling(R"(["get", "s"])", 40), "error: expression["},
      {doubling(R"(["get", "s"])", 40, format), "error: expression["},
      // Ten levels stay far below the bound and give the whole text.
      {doubling(R"("abcdefgh")", 10), "8192"},
      {doubling(R"(["get", "s"])", 10, format), "8192"},
  };
  for (const auto& c : cases) {
    const std::string result = eval_text(c.expression, {.properties = R"({"s": "abcdefgh"})"});
    if (c.outcome.back() == '[') {
      EXPECT_TRUE(result.starts_with(c.outcome) && result.ends_with(kTooComplex)) << result;
    } else {
      EXPECT_EQ(result, c.outcome);
    }
  }
}

// ["let", "s", <a text of `size` bytes>, ["case", ["has", "k0"], use, ... "none"]]
// with `uses` outputs, each `use` with $ for ["var", "s"].
std::string many_uses(std::size_t size, int uses, std::string_view use) {
  std::string text = R"(["let", "s", ")" + std::string(size, 'a') + R"(", ["case")";
  for (int i = 0; i < uses; ++i) {
    text += R"(, ["has", "k)" + std::to_string(i) + R"("], )";
    for (char c : use) text += c == '$' ? std::string(R"(["var", "s"])") : std::string(1, c);
  }
  return text + R"(, "none"]])";
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

TEST(ExpressionGrowth, UsesOfAConstantBindingShareIt) {
  // Each use folds to the binding's value; a copy per use would hold 50 MB.
  const std::string text = many_uses(256 << 10, 200, "$");
  const std::size_t before = heap_in_use();
  const PropertyExpression parsed = parse_ok(text);
  EXPECT_LT(heap_in_use() - before, std::size_t{8} << 20);
  EXPECT_EQ(eval_text(many_uses(4, 3, "$"), {.properties = R"({"k1": 0})"}), R"("aaaa")");
}

TEST(ExpressionGrowth, FoldedValuesOfOneExpressionAreBounded) {
  // Each use folds to a new text of the binding's size: 200 uses would hold 50 MB.
  const std::string error = parse_error(many_uses(256 << 10, 200, R"(["concat", $, "!"])"));
  EXPECT_TRUE(error.starts_with("invalid: expression[") && error.ends_with(": Expression is too complex.")) << error;
  EXPECT_EQ(parse_error(many_uses(256 << 10, 10, R"(["concat", $, "!"])")), "");
}

TEST(ExpressionGrowth, WalksOverLongValuesAreBoundedWhileFoldingAndPerFeature) {
  constexpr std::string_view kTooComplex = ": Expression is too complex.";
  // 400 folds each counting the characters of a 256 KiB constant: 100 M steps.
  const std::string error = parse_error(many_uses(256 << 10, 400, R"(["to-string", ["length", $]])"));
  EXPECT_TRUE(error.starts_with("invalid: expression[") && error.ends_with(kTooComplex)) << error;
  EXPECT_EQ(parse_error(many_uses(256 << 10, 20, R"(["to-string", ["length", $]])")), "");
  // Over a feature's long text or list the walks are made for every feature.
  std::string properties = R"({"t": ")" + std::string(256 << 10, '1') + R"(", "list": [0)";
  for (int i = 1; i < 256 << 10; ++i) properties += ",1";
  properties += "]}";
  for (std::string_view walk :
       {R"(["length", ["get", "t"]])", R"(["length", ["slice", ["get", "t"], 1, 2]])", R"(["to-number", ["get", "t"]])",
        R"(["index-of", 2, ["get", "list"]])", R"(["length", ["typeof", ["get", "list"]]])",
        R"(["length", ["array", ["get", "list"]]])"}) {
    std::string sum = R"(["+")";
    for (int i = 0; i < 300; ++i) sum += ", " + std::string(walk);
    const std::string result = eval_text(sum + "]", {.properties = properties});
    EXPECT_TRUE(result.starts_with("error: expression[") && result.ends_with(kTooComplex)) << walk << ": " << result;
  }
}

// A collator folds every character, through a case mapping for any that is
// not ASCII, at many times the cost of a step elsewhere: the bound charges
// it so, and a comparison of two 3 MiB texts is already too complex.
TEST(ExpressionGrowth, CollatorComparisonsAreChargedForTheirFolding) {
  const std::string compare = R"(["<", ["get", "a"], ["get", "b"], ["collator", {}]])";
  const auto with = [](std::size_t bytes) {
    return R"({"a": ")" + std::string(bytes, 'e') + R"(", "b": ")" + std::string(bytes, 'f') + R"("})";
  };
  EXPECT_EQ(eval_text(compare, {.properties = with(1 << 20)}), "true");
  const std::string result = eval_text(compare, {.properties = with(3 << 20)});
  EXPECT_EQ(result, "error: expression: Expression is too complex.");
}

TEST(LabelTable, FindsEveryLabelAndNothingElse) {
  LabelTable table;
  for (int i = 0; i < 300; ++i) table.insert("label" + std::to_string(i), static_cast<std::size_t>(i));
  table.insert("label7", 999);  // a repeat keeps the first
  EXPECT_EQ(table.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(table.find("label" + std::to_string(i)), i);
  for (const char* missing : {"", "label", "label300", "label07", "Label1", "label1 "})
    EXPECT_EQ(table.find(missing), std::nullopt) << missing;
  EXPECT_EQ(LabelTable().find("x"), std::nullopt);
}

// Eight-byte printable labels whose unseeded hashes all end in 20 zero
// bits, found by running the hash backwards: a style could ship these.
std::vector<std::string> labels_colliding_unseeded(std::size_t count) {
  const auto inverse = [](std::uint64_t odd) {
    std::uint64_t x = odd;
    for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
    return x;
  };
  const auto undo_xorshift = [](std::uint64_t h, int shift) {
    std::uint64_t x = h;
    for (int i = 0; i <= 64 / shift; ++i) x = h ^ (x >> shift);
    return x;
  };
  const std::uint64_t unmix = inverse(0xff51afd7ed558ccdull), start = 8 * 0x9e3779b97f4a7c15ull;
  std::vector<std::string> labels;
  for (std::uint64_t high = 1; labels.size() < count; ++high) {
    std::uint64_t h = undo_xorshift(high << 20, 29) * unmix;
    const std::uint64_t word = (undo_xorshift(h, 32) * unmix) ^ start;
    std::string label(8, ' ');
    std::memcpy(label.data(), &word, 8);
    if (std::ranges::all_of(label, [](char c) { return c > ' ' && c < 0x7f; })) labels.push_back(std::move(label));
  }
  return labels;
}

TEST(LabelTable, LabelsChosenToCollideStillSpread) {
  const std::vector<std::string> labels = labels_colliding_unseeded(2000);
  ASSERT_EQ(short_text_hash(labels[0]) & 0xFFFFF, 0u);
  ASSERT_EQ(short_text_hash(labels[1999]) & 0xFFFFF, 0u);
  // Under the table's hash they land all over its slots, not in one chain.
  std::set<std::size_t> low_bits;
  for (const std::string& label : labels) low_bits.insert(LabelTable::hash_of(label) & 0xFFF);
  EXPECT_GT(low_bits.size(), 1000u);
  LabelTable table;
  for (std::size_t i = 0; i < labels.size(); ++i) table.insert(labels[i], i);
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(table.find(labels[i]), i);
}

}  // namespace
}  // namespace orv_piece_map::expression::testing
