/*
 * Calls the list and text helpers used by expressions directly, with small literal inputs, and
 * compares the whole result of each. The cases concentrate on what happens at the edges: items of
 * the wrong kind, empty input, a failing item among good ones, and lists of unequal length. Each
 * test builds its own values, so they share no state and can run in any order.
 */
#include "orv/piece_map/expression/list_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "expr_support.hpp"

namespace {

using namespace orv_piece_map::expression;
using orv_piece_map::expression::testing::json;

TEST(ListOpsTest, ItemExtractionSkipsOtherKinds) {
  const ExprValue::Array values = {1.0, "x", 2.0};
  EXPECT_EQ(value_array_numbers(values), (std::vector<double>{1, 2}));
  EXPECT_EQ(value_array_strings(values), std::vector<std::string>{"x"});
  const orv_json::Value array = json(R"(["a", 3, "b"])");
  EXPECT_EQ(json_array_strings(*array.as_array()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(json_array_numbers(*array.as_array()), std::vector<double>{3.0});
  EXPECT_TRUE(value_array_numbers({}).empty());
}

TEST(ListOpsTest, ComponentNumbers) {
  using C = ComponentNumber;
  // A percentage keeps its written number and sets the flag: "50%" is {50, true}, not 0.5.
  EXPECT_EQ(parse_component_numbers({"50%", "0.5", "1e2", "-.5"}),
            (std::vector<C>{{50, true}, {0.5, false}, {100, false}, {-0.5, false}}));
  // The bad text follows a good "1", so one unreadable component must fail the whole list instead
  // of returning the part already read.
  for (std::string_view bad : {"%", "", "1E2", "1.5%%", ".", "inf"})
    EXPECT_FALSE(parse_component_numbers({"1", bad})) << bad;
  EXPECT_EQ(parse_component_numbers({}), std::vector<C>{});
}

TEST(ListOpsTest, OverloadsByArity) {
  const auto minus = compound_definition("-");
  ASSERT_TRUE(minus);
  // The selection holds pointers into the definition's own overloads, so `minus` has to outlive
  // it.
  EXPECT_EQ(select_signatures_by_arity(minus->overloads, 3).size(), 1u);
  EXPECT_EQ(select_signatures_by_arity(minus->overloads, 3)[0], &minus->overloads[0]);
  const auto all = compound_definition("all");
  EXPECT_EQ(select_signatures_by_arity(all->overloads, 1).size(), 1u);  // only the variadic one
  EXPECT_EQ(select_signatures_by_arity(all->overloads, 3).size(), 2u);
}

TEST(ListOpsTest, EvaluateArgumentsStopsAtTheFirstError) {
  const auto lit = [](ExprValue v) {
    ExprType type = v.type_of();  // read before the value moves into the argument
    return make_literal(std::move(type), "", std::move(v));
  };
  // The failing argument sits between two good ones, and its key "[2]" must reappear in the
  // reported error.
  const ExprPtr boom = std::make_shared<const Expr>(
      Expr{ExprType::Kind::Error, node::Compound{{lit("boom")}, op::Error}, "[2]"});
  const auto result = evaluate_arguments({lit(1.0), boom, lit(3.0)}, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().to_string(), "expression[2]: boom");
  EXPECT_EQ(evaluate_arguments({}, {}), ExprValue::Array{});
}

TEST(ListOpsTest, SplitAndJoin) {
  const auto texts = [](const ExprValue::Array& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces) out.push_back(*p.as_string());
    return out;
  };
  // Separators are matched from the left without overlap: of the three dashes the first two are
  // taken and the third stays with "c".
  EXPECT_EQ(texts(split_pieces("a--b---c", "--")), (std::vector<std::string>{"a", "b", "-c"}));
  EXPECT_EQ(texts(split_pieces(",a,", ",")), (std::vector<std::string>{"", "a", ""}));
  EXPECT_EQ(texts(split_pieces("ab", "abc")), std::vector<std::string>{"ab"});
  // Pieces are whole characters, not bytes: "ñ" takes two bytes in UTF-8 and the emoji four.
  EXPECT_EQ(texts(split_characters("añ😀")), (std::vector<std::string>{"a", "ñ", "😀"}));
  EXPECT_TRUE(split_characters("").empty());
  // Null's text is empty, as "to-string" gives it.
  EXPECT_EQ(join_item_texts({Null{}, 1.0, "x"}), (std::vector<std::string>{"", "1", "x"}));
}

TEST(ListOpsTest, InterpolateNumberArrays) {
  // The unpaired 30 is dropped.
  EXPECT_EQ(interpolate_number_arrays({0.0, 10.0}, {10.0, 20.0, 30.0}, 0.5), (ExprValue::Array{5.0, 15.0}));
  // A non-number yields NaN in its place.
  EXPECT_TRUE(std::isnan(*interpolate_number_arrays({"a"}, {1.0}, 0.5)[0].as_number()));
  EXPECT_TRUE(interpolate_number_arrays({}, {}, 0.5).empty());
}

TEST(ListOpsTest, ColourArgumentParts) {
  EXPECT_EQ(comma_parts(" 1 , 2\t,3,"), (std::vector<std::string_view>{"1", "2", "3", ""}));
  // Unlike the comma split, this one drops empty parts, and it counts the ideographic space U+3000
  // as a separator.
  EXPECT_EQ(whitespace_parts("  a\tb \u3000"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(whitespace_parts(" \n").empty());
  EXPECT_EQ(expression_error_texts({{"", "m"}, {"[1]", "n"}}),
            (std::vector<std::string>{"expression: m", "expression[1]: n"}));
}

}  // namespace
