/*
 * Checks that a step survives being written and read again, and that its written form is exactly
 * the expected JSON. serialize_step turns a step into a JSON value, which goes back through
 * read_step_from_value directly, or through to_json and a Reader into read_step; both paths must
 * give an equal step. Random steps cover the breadth of field values, while a table with one row
 * per kind fixes names, array positions and accepted forms. The last tests cover defaults,
 * left-out members and numbers that JSON can't hold.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "step_generators.hpp"

namespace orv_script_protocol {
namespace {

// rapidcheck runs this body many times with fresh draws, and each run covers every kind. The
// property can hold only because the generators avoid what doesn't survive: number_gen draws
// finite values, since NaN and infinity are written as null, and text_gen never makes a NUL.
RC_GTEST_PROP(StepRoundTrip, EveryKindWrittenThenReadGivesTheSameStep, ()) {
  const auto all = testing::one_step_of_each_kind();
  for (const Step& step : all) {
    const auto object = serialize_step(step);
    // RC_ASSERT ends the run at the first failure, so the dereference that follows is reached only
    // with a value present.
    RC_ASSERT(object.has_value());
    const auto from_value = read_step_from_value(*object);
    RC_ASSERT(from_value.has_value());
    RC_ASSERT(*from_value == step);

    // Through text as well: the request path reads steps with positions.
    const auto text = orv_json::to_json(*object);
    RC_ASSERT(text.has_value());
    // The reader works on the characters of `text`, a local that outlives the read.
    orv_json::Reader reader(*text);
    const auto from_text = read_step(reader);
    RC_ASSERT(from_text.has_value());
    RC_ASSERT(*from_text == step);
  }

  // Clones are compared with the same drawn steps, in the same order. These steps were built from
  // records rather than read from input, so each clone's `extra` has to be empty.
  const auto clones = clone_steps(all);
  // Sizes are compared first because the loop indexes `clones` by the length of `all`.
  RC_ASSERT(clones.size() == all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    RC_ASSERT(clones[i].step == all[i]);
    RC_ASSERT(clones[i].extra.empty());
  }
}

// Every kind in the array form with each field given (its value names the
// field where the form allows), then its written object: the positions, names
// and forms of the wire contract. The object reads back to the same step,
// from text and from a value in memory.
constexpr std::pair<std::string_view, std::string_view> kEveryKind[] = {
    {R"(["id_catalog"])",
     R"({"op":"id_catalog"})"},
    {R"(["id_mounted"])",
     R"({"op":"id_mounted"})"},
    {R"(["wait_for","id",2.5])",
     R"({"id":"id","op":"wait_for","timeout_secs":2.5})"},
    {R"(["wait_idle"])",
     R"({"op":"wait_idle"})"},
    {R"(["memory_usage","1KiB"])",
     R"({"fail_if_above":1024,"op":"memory_usage"})"},
    {R"(["memory_watch",1])",
     R"({"interval_ms":1,"op":"memory_watch"})"},
    {R"(["scroll_to","id","edge",3.5,4.5])",
     R"({"edge":"edge","id":"id","op":"scroll_to","x":3.5,"y":4.5})"},
    {R"(["tap","id",true,3,[4,0.5],["modifiers"]])",
     R"({"at":[4.0,0.5],"id":"id","if_present":true,"modifiers":["modifiers"],"op":"tap","repeat":3})"},
    {R"(["key","key","id",["modifiers"],"phase"])",
     R"({"id":"id","key":"key","modifiers":["modifiers"],"op":"key","phase":"phase"})"},
    {R"(["press","id",[2,0.5],true])",
     R"({"at":[2.0,0.5],"id":"id","op":"press","release":true})"},
    {R"(["long_press","id",[2,0.5]])",
     R"({"at":[2.0,0.5],"id":"id","op":"long_press"})"},
    {R"(["double_tap","id",[2,0.5]])",
     R"({"at":[2.0,0.5],"id":"id","op":"double_tap"})"},
    {R"(["touches","id",[[2,0.5]],"phase"])",
     R"({"id":"id","op":"touches","phase":"phase","points":[[2.0,0.5]]})"},
    {R"(["pointer","kind"])",
     R"({"kind":"kind","op":"pointer"})"},
    {R"(["drop","id",["files"],"text",[4,0.5],"phase"])",
     R"({"at":[4.0,0.5],"files":["files"],"id":"id","op":"drop","phase":"phase","text":"text"})"},
    {R"(["drag","id",[2,0.5],[3,0.5],4,["modifiers"],[6,0.5]])",
     R"({"from":[2.0,0.5],"id":"id","modifiers":["modifiers"],"op":"drag","steps":4,"to":[3.0,0.5],"velocity":[6.0,0.5]})"},
    {R"(["hover","id",[2,0.5],true])",
     R"({"at":[2.0,0.5],"id":"id","leave":true,"op":"hover"})"},
    {R"(["pan","id",[2,0.5],3])",
     R"({"by":[2.0,0.5],"id":"id","op":"pan","steps":3})"},
    {R"(["pinch","id",2.5,3])",
     R"({"id":"id","op":"pinch","scale":2.5,"steps":3})"},
    {R"(["rotate","id",2.5,3])",
     R"({"id":"id","op":"rotate","rotation":2.5,"steps":3})"},
    {R"(["submit","id"])",
     R"({"id":"id","op":"submit"})"},
    {R"(["input","id","text","key",{"args":4}])",
     R"({"args":{"args":4},"id":"id","key":"key","op":"input","text":"text"})"},
    {R"(["set_value","id",2.5])",
     R"({"id":"id","op":"set_value","value":2.5})"},
    {R"(["toggle","id",true])",
     R"({"id":"id","op":"toggle","value":true})"},
    {R"(["activate","id",2])",
     R"({"id":"id","index":2,"op":"activate"})"},
    {R"(["select","id",-2,true])",
     R"({"id":"id","if_present":true,"index":-2,"op":"select"})"},
    {R"(["reorder","id",2,3])",
     R"({"from":2,"id":"id","op":"reorder","to":3})"},
    {R"(["undo"])",
     R"({"op":"undo"})"},
    {R"(["redo"])",
     R"({"op":"redo"})"},
    {R"(["expand","id","row",false])",
     R"({"expanded":false,"id":"id","op":"expand","row":"row"})"},
    {R"(["tree_move","id","row","parent",4])",
     R"({"id":"id","index":4,"op":"tree_move","parent":"parent","row":"row"})"},
    {R"(["delete_row","id",2])",
     R"({"id":"id","op":"delete_row","row":2})"},
    {R"(["swipe_row","id",2,"edge",4,"label","key"])",
     R"({"action":4,"edge":"edge","id":"id","key":"key","label":"label","op":"swipe_row","row":2})"},
    {R"(["web_eval","id","script","contains","text",5.5])",
     R"({"contains":"contains","id":"id","op":"web_eval","script":"script","text":"text","timeout_secs":5.5})"},
    {R"(["context_menu","id",true,"item_id","item","key",["path"]])",
     R"({"id":"id","if_present":true,"item":"item","item_id":"item_id","key":"key","op":"context_menu","path":["path"]})"},
    {R"(["menu","id","item","key",["path"]])",
     R"({"id":"id","item":"item","key":"key","op":"menu","path":["path"]})"},
    {R"(["toolbar","item","text","key",{"args":4},true,6,true])",
     R"({"args":{"args":4},"index":6,"item":"item","key":"key","on":true,"op":"toolbar","submit":true,"text":"text"})"},
    {R"(["assert_visible","id"])",
     R"({"id":"id","op":"assert_visible"})"},
    {R"(["assert_missing","id"])",
     R"({"id":"id","op":"assert_missing"})"},
    {R"(["assert_hidden","id"])",
     R"({"id":"id","op":"assert_hidden"})"},
    {R"(["assert_text","id","text","key",{"args":4},5.5])",
     R"({"args":{"args":4},"id":"id","key":"key","op":"assert_text","text":"text","timeout_secs":5.5})"},
    {R"(["assert_value","id",{"b":[1,-1,1.5],"a":null}])",
     R"({"id":"id","op":"assert_value","value":{"a":null,"b":[1,-1,1.5]}})"},
    {R"(["assert_frame","id",2.5,3.5,4.5,5.5,"relative_to",7.5])",
     R"({"height":3.5,"id":"id","op":"assert_frame","relative_to":"relative_to","tolerance":7.5,"width":2.5,"x":4.5,"y":5.5})"},
    {R"(["assert_displayed","id",2.5,3.5,4.5,5.5,6.5,"background",8.5])",
     R"({"background":"background","height":6.5,"id":"id","op":"assert_displayed","opacity":2.5,"tolerance":8.5,"tx":3.5,"ty":4.5,"width":5.5})"},
    {R"(["sample_pixel","id",2.5,3.5,"color",5])",
     R"({"color":"color","id":"id","op":"sample_pixel","tolerance":5,"x":2.5,"y":3.5})"},
    {R"(["assert_opened_url","url"])",
     R"({"op":"assert_opened_url","url":"url"})"},
    {R"(["assert_announced","text"])",
     R"({"op":"assert_announced","text":"text"})"},
    {R"(["assert_native","id","text",3.5,true,false,null])",
     R"({"checked":true,"enabled":false,"id":"id","number":3.5,"op":"assert_native","text":"text","visible":null})"},
    {R"(["assert_no_placeholders",["allow"]])",
     R"({"allow":["allow"],"op":"assert_no_placeholders"})"},
    {R"(["close_window","window"])",
     R"({"op":"close_window","window":"window"})"},
    {R"(["screenshot","name",2.5,"window",false])",
     R"({"in_process":false,"name":"name","op":"screenshot","timeout_secs":2.5,"window":"window"})"},
    {R"(["pause",1.5])",
     R"({"op":"pause","secs":1.5})"},
    {R"(["deep_link","url"])",
     R"({"op":"deep_link","url":"url"})"},
    {R"(["open_url","url"])",
     R"({"op":"open_url","url":"url"})"},
    {R"(["navigate","route"])",
     R"({"op":"navigate","route":"route"})"},
    {R"(["nav_back",true])",
     R"({"native":true,"op":"nav_back"})"},
    {R"(["assert_route","route"])",
     R"({"op":"assert_route","route":"route"})"},
    {R"(["dialog_mode",{"scripted":null}])",
     R"({"mode":"scripted","op":"dialog_mode"})"},
    {R"(["assert_not_presented"])",
     R"({"op":"assert_not_presented"})"},
    {R"(["assert_presented","title"])",
     R"({"op":"assert_presented","title":"title"})"},
    {R"(["respond",-1,"text","path",true])",
     R"({"button":-1,"dismiss":true,"op":"respond","path":"path","text":"text"})"},
    {R"(["a11y_audit","id"])",
     R"({"id":"id","op":"a11y_audit"})"},
    {R"(["tests"])",
     R"({"op":"tests"})"},
    {R"(["run_tests",["filter"],{"always":null},3.5,4.5])",
     R"({"case_timeout_secs":4.5,"filter":["filter"],"op":"run_tests","shots":"always","timeout_secs":3.5})"},
    {R"(["focus","id",true])",
     R"({"focused":true,"id":"id","op":"focus"})"},
    {R"(["assert_focused","id",true])",
     R"({"focused":true,"id":"id","op":"assert_focused"})"},
    {R"(["expect_exit",1.5])",
     R"({"op":"expect_exit","within":1.5})"},
    {R"(["size_class","width","height"])",
     R"({"height":"height","op":"size_class","width":"width"})"},
    {R"(["resize",1.5,2.5,true])",
     R"({"height":2.5,"op":"resize","restore":true,"width":1.5})"},
};

// Each row goes from array form to step to object text, and the object is then read by both
// readers. The two columns needn't spell a value alike: `"1KiB"` in the array is written as 1024,
// and `{"scripted":null}` as `"scripted"`. Reading the object back therefore tests the second
// spelling of those fields too.
TEST(StepRoundTrip, EveryKindInArrayFormWritesItsFieldsAndReadsBack) {
  // A kind added without a row here stops the build. Only the counts are compared, so a new row
  // still has to be for the new kind.
  static_assert(std::size(kEveryKind) == kStepKindCount);
  for (const auto& [array, object] : kEveryKind) {
    orv_json::Reader array_reader(array);
    const auto step = read_step(array_reader);
    // ASSERT leaves the test at the first array that can't be read, because the lines below
    // dereference `step`. The streamed text is evaluated only on failure, which is the one case
    // where error() may be asked for.
    ASSERT_TRUE(step) << array << ": " << step.error().message;
    // The comparison is on exact text, so member order and number form count: 4 in a point comes
    // out as 4.0, while the 1 inside assert_value's JSON stays 1.
    EXPECT_EQ(*orv_json::to_json(*serialize_step(*step)), object) << array;
    orv_json::Reader object_reader(object);
    // `step` is known to hold a value here, so a failed read of the object shows up as a
    // difference too.
    EXPECT_EQ(read_step(object_reader), step) << object;
    EXPECT_EQ(read_step_from_value(*orv_json::parse(object)), step) << object;
  }
}

// The omissions are `if_present` of select, `native` of nav_back and `timeout_secs` of screenshot,
// each left out when it has its default. Other members are written even when unset: tap and
// context_menu still show `"if_present":false`, and screenshot shows `"window":null` beside the
// missing timeout. The table above shows the same three members written once they are set.
TEST(StepWriting, MembersInNameOrderWithTheThreeOmissions) {
  struct Case {
    Step step;
    std::string_view json;
  };
  // Fields not named in an initializer keep their defaults, so the expected texts pin those as
  // well, such as `in_process` being true. Non-finite numbers become null in place: the point {1,
  // NaN} is written as `[1.0,null]` and keeps its length of 2.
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
    // The op name in the failure output tells which case broke, as the loop goes on after a
    // mismatch.
    EXPECT_EQ(*orv_json::to_json(*serialize_step(step)), json) << step_op_name(step);
  }
}

// Writing NaN succeeds and gives `"value":null`, so the loss shows only on reading, where a
// required number refuses null. An optional number such as wait_for's `timeout_secs` accepts null,
// so the same loss there would raise no error.
TEST(StepWriting, NonFiniteRequiredNumberDoesNotReadBack) {
  const Step step = steps::SetValue{.id = "v", .value = std::nan("")};
  // The message ends without a line and column because the step is read from a value, not from
  // text.
  EXPECT_EQ(read_step_from_value(*serialize_step(step)).error().message,
            "invalid type: null, expected f64");
}

}  // namespace
}  // namespace orv_script_protocol
