#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "step_generators.hpp"

namespace orv_script_protocol {
namespace {

RC_GTEST_PROP(StepRoundTrip, EveryKindWrittenThenReadGivesTheSameStep, ()) {
  const auto all = testing::one_step_of_each_kind();
  for (const Step& step : all) {
    const auto object = serialize_step(step);
    RC_ASSERT(object.has_value());
    const auto from_value = read_step_from_value(*object);
    RC_ASSERT(from_value.has_value());
    RC_ASSERT(*from_value == step);

    // Through text as well: the request path reads steps with positions.
    const auto text = orv_json::to_json(*object);
    RC_ASSERT(text.has_value());
    orv_json::Reader reader(*text);
    const auto from_text = read_step(reader);
    RC_ASSERT(from_text.has_value());
    RC_ASSERT(*from_text == step);
  }

  const auto clones = clone_steps(all);
  RC_ASSERT(clones.size() == all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    RC_ASSERT(clones[i].step == all[i]);
    RC_ASSERT(clones[i].extra.empty());
  }
}

TEST(StepWriting, MembersInNameOrderWithTheThreeOmissions) {
  struct Case {
    Step step;
    std::string_view json;
  };
  const Case cases[] = {
      {steps::WaitIdle{}, R"({"op":"wait_idle"})"},
      {steps::Tap{.id = "save_trip"},
       R"({"at":null,"id":"save_trip","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
      {steps::Select{.id = "s", .index = -3}, R"({"id":"s","index":-3,"op":"select"})"},
      {steps::ContextMenu{.id = "c"},
       R"({"id":"c","if_present":false,"item":null,"item_id":null,"key":null,"op":"context_menu","path":null})"},
      {steps::NavBack{}, R"({"op":"nav_back"})"},
      {steps::Screenshot{.name = "s"},
       R"({"in_process":true,"name":"s","op":"screenshot","window":null})"},
      {steps::SetValue{.id = "v", .value = std::numeric_limits<double>::infinity()},
       R"({"id":"v","op":"set_value","value":null})"},
      {steps::Drag{.id = "d", .from = {1, std::nan("")}, .to = {2, 3}},
       R"({"from":[1.0,null],"id":"d","modifiers":[],"op":"drag","steps":null,"to":[2.0,3.0],"velocity":null})"},
      {steps::AssertValue{.id = "a", .value = 3.0}, R"({"id":"a","op":"assert_value","value":3.0})"},
      {steps::MemoryUsage{.fail_if_above = 500'000'000}, R"({"fail_if_above":500000000,"op":"memory_usage"})"},
  };
  for (const auto& [step, json] : cases) {
    EXPECT_EQ(*orv_json::to_json(*serialize_step(step)), json) << step_op_name(step);
  }
}

TEST(StepWriting, NonFiniteRequiredNumberDoesNotReadBack) {
  const Step step = steps::SetValue{.id = "v", .value = std::nan("")};
  EXPECT_EQ(read_step_from_value(*serialize_step(step)).error().message,
            "invalid type: null, expected f64");
}

}  // namespace
}  // namespace orv_script_protocol
