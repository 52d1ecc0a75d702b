// Fuzz entry for the automation protocol's request reader: any local program
// can connect to the automation socket and send any line. Every line must
// give a request or an error the server can send back, and a request that
// reads must survive the trips the engine and the recorder make with it:
// - its token is the one the server reads before the step;
// - the canonical object written back reads to the same request, in the
//   object and the array envelope, and from a value held in memory;
// - the step as sent reads the same from a value held in memory;
// - the identifiers it names and its evidence class can be taken;
// - its recorded YAML has one "- " line for the step and no other.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/base/utf8.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/format.hpp"
#include "orv/script_protocol/ids.hpp"
#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "orv/script_protocol/text.hpp"

namespace {

using orv_fuzz::fail;

namespace protocol = orv_script_protocol;

std::string json_text(const orv_json::Value& value, std::string_view line) {
  auto text = orv_json::to_json(value);
  if (!text) fail("a read step does not write as JSON", line);
  return std::move(*text);
}

void check_reads_back(const protocol::Request& request, std::string_view line) {
  const auto object = protocol::serialize_step(request.step);
  if (!object) fail("a read step does not serialize", line);
  const orv_json::Value step(*object);

  const std::string as_object = json_text(orv_json::Object{{"token", request.token}, {"step", step}}, line);
  const auto from_object = protocol::read_request(as_object);
  if (!from_object || *from_object != request) fail("the written object form reads differently", as_object);

  const std::string as_array = json_text(orv_json::Array{orv_json::Value(request.token), step}, line);
  const auto from_array = protocol::read_request(as_array);
  if (!from_array || *from_array != request) fail("the written array form reads differently", as_array);

  const auto from_value = protocol::read_step_from_value(step);
  if (!from_value || *from_value != request.step) fail("the written step reads differently as a value", as_object);
}

// The step as sent, read from a value in memory instead of from the text,
// gives the same step (the value keeps the last of repeated members, which
// only names that are no field can be when the text reads).
void check_value_reading(std::string_view trimmed, const protocol::Request& request) {
  const auto value = orv_json::parse(trimmed);
  if (!value) fail("a request whose text is no JSON value", trimmed);
  const orv_json::Value* step = nullptr;
  if (const orv_json::Object* object = value->as_object()) {
    step = &object->at("step");
  } else if (const orv_json::Array* array = value->as_array(); array && array->size() == 2) {
    step = &(*array)[1];
  }
  if (!step) fail("a request that is neither envelope", trimmed);
  const auto from_value = protocol::read_step_from_value(*step);
  if (!from_value || *from_value != request.step) fail("the step reads differently from a value", trimmed);
}

void check_recorded_layout(const protocol::Step& step, std::string_view line) {
  const std::string yaml = protocol::steps_to_yaml({&step, 1});
  int step_lines = 0;
  for (std::size_t at = 0; at < yaml.size();) {
    const std::size_t end = std::min(yaml.find('\n', at), yaml.size());
    if (std::string_view(yaml).substr(at, end - at).starts_with("- ")) ++step_lines;
    at = end + 1;
  }
  if (step_lines != 1) fail("the recorded step does not stand on exactly one \"- \" line", line);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  const std::string_view lines[] = {
      R"({"token":"t","step":{"op":"wait_idle"}})",
      R"(["secret",["tap","save",true,3,{"x":1.5,"y":-2},["ctrl","shift"]]])",
      R"({"step":{"op":"tap","id":"list:row%20one","at":{"x":0,"y":1e3},"modifiers":["alt"]},"token":"t"})",
      R"({"token":"t","step":{"op":"assert_value","id":"a","value":{"k":[null,true,-1,2.5e-7,"\u00e9"]}}})",
      R"({"token":"t","step":{"op":"memory_usage","fail_if_above":"1.5 GiB"}})",
      R"({"token":"t","step":["memory_watch",250]})",
      R"({"token":"t","step":{"op":"touches","id":"map","points":[{"x":1,"y":2},{"x":3,"y":4}],"phase":"move"}})",
      R"({"token":"t","step":{"op":"input","id":"name","key":"greeting","args":{"n":2,"who":"A\nB"}}})",
      R"({"token":"t","step":{"op":"toolbar","item":"tb:share","index":18446744073709551615,"submit":true}})",
      R"({"token":"t","step":{"op":"select","id":"s","index":-9223372036854775808,"if_present":true}})",
      R"({"token":"t","step":{"op":"run_tests","filter":["a","b"],"shots":{"always":null}}})",
      R"({"token":"t","step":{"op":"dialog_mode","mode":"scripted"},"note":[1,{"x":[]}]})",
      R"({"token":"t","step":{"op":"sample_pixel","id":"c","x":0.5,"y":7,"color":"#ff00ff","tolerance":255}})",
      R"({"token":"t","step":{"op":"screenshot","name":"- item\n- next","timeout_secs":2}})",
      R"({"token":"t","step":{"op":"context_menu","id":"row","path":["Edit","Copy"],"item_id":"m:copy"}})",
      R"({"token":"t","step":{"op":"assert_frame","id":"a","relative_to":"b","width":10,"tolerance":0.5}})",
      R"({"token":"t","step":{"op":"respond","button":-1,"text":"yes","dismiss":false}})",
      R"({"token":"t","step":{"op":"nav_back","native":true}})",
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::string_view line : lines) seeds.emplace_back(line.begin(), line.end());
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view trimmed = protocol::trim_white_space(line);
  const auto request = protocol::read_request(trimmed);
  if (!request) {
    const std::string& message = request.error().message;
    if (message.find(" at line ") == std::string::npos) fail("an error without its position", line);
    // The server answers only valid UTF-8 lines, and must be able to say why.
    std::string out;
    if (orv::utf8::is_valid(line) && !protocol::write_response(protocol::bad_request_response(message), out))
      fail("the bad-request answer cannot be written", line);
    return 0;
  }
  // The server compares the token before it reads the step, and answers a
  // line without one with the reader's error: a request always has it.
  if (protocol::read_request_token(trimmed) != request->token) fail("a request whose token is not read first", line);
  check_reads_back(*request, line);
  check_value_reading(trimmed, *request);
  (void)protocol::evidence_class(request->step);
  const std::vector<protocol::IdDeclaration> catalogue{{"list", true}, {"save", false}, {"tb:share", false}};
  for (const std::string& id : protocol::step_element_ids(request->step))
    (void)protocol::parse_element_key(catalogue, id);
  check_recorded_layout(request->step, line);
  protocol::Response answer;
  answer.ok = true;
  if (const auto* value = std::get_if<protocol::steps::AssertValue>(&request->step)) answer.data = value->value;
  std::string out;
  if (orv::utf8::is_valid(line) && !protocol::write_response(answer, out)) fail("a read value cannot be answered", line);
  return 0;
}
