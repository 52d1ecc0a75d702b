/*
 * Checks the YAML text made from steps and whole script documents. The first tests compare exact
 * output for layout, header merging and quoting. The last one writes each document twice, as YAML
 * and as the JSON of the structure it came from, and has a Python script load both files and
 * compare them, so the writer is also judged by a reader that shares no code with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <unistd.h>

#include "orv/json/writer.hpp"
#include "orv/script_protocol/format.hpp"
#include "step_generators.hpp"

namespace orv_script_protocol {
namespace {

struct FormatCase {
  std::vector<Step> steps;
  std::string_view yaml;
};

// Compares whole texts, so indentation, member order and number spelling are all fixed here. A
// step without members is written as null, as `undo` is, while `if_present: false` and an empty
// `modifiers` list still appear. Whole numbers in float fields keep a fraction: 10 seconds becomes
// 10.0, and 1e20 becomes 1.0e+20.
TEST(ScriptDocument, RecorderLayout) {
  const FormatCase cases[] = {
      {{}, "flow: []\n"},
      {{steps::Tap{.id = "save_trip"}},
       "flow:\n- tap:\n    id: save_trip\n    if_present: false\n    modifiers: []\n"},
      {{steps::Undo{}, steps::NavBack{}, steps::Menu{}, steps::Tests{}},
       "flow:\n- undo: null\n- nav_back: null\n- menu: null\n- tests: null\n"},
      {{steps::NavBack{.native = true}, steps::Tap{.id = "a", .at = Point{1, 2.5}}},
       "flow:\n- nav_back:\n    native: true\n- tap:\n    at:\n    - 1.0\n    - 2.5\n    id: a\n"
       "    if_present: false\n    modifiers: []\n"},
      {{steps::Input{.id = "no", .text = "two\nlines", .args = orv_json::Object{{"count", 1e20}}}},
       "flow:\n- input:\n    args:\n      count: 1.0e+20\n    id: 'no'\n    text: |-\n      two\n      lines\n"},
      {{steps::Navigate{.route = "/trips/1"}, steps::Pause{.secs = 10}},
       "flow:\n- navigate:\n    route: /trips/1\n- pause:\n    secs: 10.0\n"},
      // A last text that keeps its trailing line breaks ends the text
      // without a document end marker.
      {{steps::Navigate{.route = "a\n\n"}},
       "flow:\n- navigate:\n    route: |+\n      a\n\n"},
      {{steps::AssertRoute{.route = "\n"}}, "flow:\n- assert_route:\n    route: |2+\n\n"},
  };
  for (const auto& [steps, yaml] : cases) EXPECT_EQ(steps_to_yaml(steps), yaml);
}

// The document's own members win over header entries of the same name: "flow" gives way to the
// steps and "on_failure" to `stop`. Likewise an extra member named after a declared field is
// dropped, so "native" vanishes although the step leaves that field unset, while the unknown
// "label" stays even with a null value.
TEST(ScriptDocument, HeaderExtraMembersAndStopOnFailure) {
  ScriptDocument document;
  document.header = {{"app", "travel"}, {"flow", 1}, {"on_failure", "go"}};
  document.stop_on_failure = true;
  document.steps.push_back({steps::NavBack{}, {{"native", true}, {"label", nullptr}}});
  document.steps.push_back({steps::WaitIdle{}, {{"note", "x"}}});
  EXPECT_EQ(script_document_to_yaml(document),
            "app: travel\nflow:\n- nav_back:\n    label: null\n- wait_idle:\n    note: x\n"
            "on_failure: stop\n");
}

// The search stops at the opening quote, so it holds for the empty text too. The closing check
// with "nope" guards the other side: a text that merely starts with a reserved word stays plain.
TEST(ScriptDocument, TextsThatWouldReadAsOtherScalarsAreQuoted) {
  for (std::string_view text : {"no", "on", "Y", "~", "null", "", "12", "1:20", "-1", ".5",
                                ".inf", "-.NaN", "2001-12-14", "0x1F", "<<", "="}) {
    const auto yaml = steps_to_yaml(std::vector<Step>{steps::Navigate{.route = std::string(text)}});
    EXPECT_NE(yaml.find("route: '"), std::string::npos) << text << "\n" << yaml;
  }
  EXPECT_EQ(steps_to_yaml(std::vector<Step>{steps::Navigate{.route = "nope"}}),
            "flow:\n- navigate:\n    route: nope\n");
}

// The documents must read back with a YAML 1.1 reader, as scripts replayed by
// other tools are, to exactly the structure that was written.
TEST(ScriptDocument, ReadsBackWithAnIndependentYamlReader) {
  const std::string python = "/usr/bin/python3";
  // Fails before anything is written when the interpreter is absent. The script also needs
  // Python's yaml module, since a failed import ends it with a nonzero status.
  ASSERT_TRUE(std::filesystem::exists(python));
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orv-script-yaml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  std::vector<std::vector<Step>> documents;
  // The explicit length 3 keeps the NUL inside the text; built from the literal alone it would end
  // after "a". The member names "1" and " " put keys, not just values, through the quoting rules.
  documents.push_back({steps::AssertValue{
      .id = "a", .value = orv_json::Object{{"nul", std::string("a\0b", 3)}, {"1", "\n\n"}, {" ", " x "}}}});
  documents.push_back({steps::Navigate{.route = "x"}, steps::AssertRoute{.route = "a\n\n"}});
  documents.push_back({steps::AssertRoute{.route = "\n"}});
  // Line breaks other than LF, and characters a reader treats as breaks or marks.
  for (std::string_view text : {"a\rb", "a\r\nb", "\r", "a\n\rb", "a\u0085b", "a\u2028b", "a\u2029b",
                                "\ufeffa", "a\x7f", "a\x01\nb", "\t\n", "a \n b ", "\x1b[0m"})
    documents.push_back({steps::AssertRoute{.route = std::string(text)}});
  // Fixed seeds and a fixed size make the generated documents repeatable, so a failing index can
  // be reproduced.
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    auto gen = rc::gen::exec([] { return testing::one_step_of_each_kind(); });
    documents.push_back(gen(rc::Random(seed), 20).value());
  }
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // well before the script opens it. The index pairs `0.yaml` with `0.json`.
    std::ofstream(dir / fmt::format("{}.yaml", i)) << steps_to_yaml(documents[i]);
    orv_json::Array flow;
    // The expected side takes the step's YAML form straight to JSON and never passes through the
    // YAML writer, so an error in the emitted text cannot appear on both sides.
    for (const ScriptStep& step : clone_steps(documents[i])) flow.push_back(step_to_yaml_form(step));
    std::ofstream(dir / fmt::format("{}.json", i))
        << *orv_json::to_json(orv_json::Object{{"flow", std::move(flow)}});
  }
  const auto script = dir / "compare.py";
  // `path[:-5]` strips ".yaml" to find the JSON partner. Python holds 1 and 1.0 equal, so the
  // fraction of a float is pinned by the layout cases and not here.
  std::ofstream(script) << R"(import json, sys, yaml, glob
bad = 0
for path in sorted(glob.glob(sys.argv[1] + "/*.yaml")):
    with open(path, encoding="utf-8") as y, open(path[:-5] + ".json", encoding="utf-8") as j:
        if yaml.safe_load(y) != json.load(j):
            print("differs:", path); bad += 1
sys.exit(1 if bad else 0)
)";
  const std::string command = python + " " + script.string() + " " + dir.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << "documents kept in " << dir;
  // The directory goes only after success; a failure leaves both forms of each document for
  // comparison.
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv_script_protocol
