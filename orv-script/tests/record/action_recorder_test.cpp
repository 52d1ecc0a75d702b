/*
 * Drives the action recorder from outside: events are sent to tree nodes and routes are published,
 * then the recorded steps, their labels, the printed log lines and the script file are compared.
 * The first test covers the rendering of the script alone. The others run on a new thread each
 * time, because the recorder keeps its state per thread, and build a fixture there that starts
 * recording before any node is added. Log lines go to standard output, so the tests capture it
 * around the actions and must end the capture before the next one begins.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "installed_tree.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/json/object.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script_protocol/recorder_signals.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
namespace kind = orv_core::tree::event_kind;
using orv_core::tree::AnyValue;
using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;
using Labels = std::vector<std::optional<std::string>>;

TEST(RecordedScript, LabelsGoOnTheIdOrRouteLineOfTheKindsThatShowThem) {
  // `recorded` and `labels` run in parallel, one label slot per step, with nullopt where a step
  // has none.
  const std::vector<Step> recorded = {
      steps::Tap{.id = "save", .repeat = 1},
      steps::SetValue{.id = "volume", .value = 3},
      steps::Input{.id = "note", .text = "two\nid: lines"},
      // An argument named like the member sorts before it: the label stays on the step's own id.
      steps::Input{.id = "form", .text = "x", .args = orv_json::Object{{"id", "inner"}}},
      steps::Navigate{.route = ""},
      steps::Select{.id = "city", .index = 2},
      steps::Tap{.id = "plain", .repeat = 1},
  };
  // Neither a control character nor a byte order mark may stand in a comment.
  const Labels labels = {
      "  Save \n trip ", "Volume", "Say \"hi\"\x01\xEF\xBB\xBF", "Form", "Start", "City", std::nullopt};
  // The tap's label loses its outer white space and line break and becomes "Save trip". The
  // set_value step shows no comment although "Volume" was passed. The note's label also loses its
  // inner double quotes, which a log line would keep. In the form step the comment must stand on
  // the outer id, not on the argument `id: inner` written above it.
  EXPECT_EQ(render_recorded_script(recorded, labels),
            "flow:\n"
            "- tap:\n    id: save # \"Save trip\"\n    if_present: false\n    modifiers: []\n    repeat: 1\n"
            "- set_value:\n    id: volume\n    value: 3.0\n"
            "- input:\n    id: note # \"Say hi\"\n    text: |-\n      two\n      id: lines\n"
            "- input:\n    args:\n      id: inner\n    id: form # \"Form\"\n    text: x\n"
            "- navigate:\n    route: '' # \"Start\"\n"
            "- select:\n    id: city # \"City\"\n    index: 2\n"
            "- tap:\n    id: plain\n    if_present: false\n    modifiers: []\n    repeat: 1\n");
  // Without steps the list is written as an explicit empty one; a bare `flow:` would be read as
  // null in YAML.
  EXPECT_EQ(render_recorded_script({}, {}), "flow: []\n");

  // The recorder keeps each step's lines and joins them: the same script.
  std::vector<std::string> texts;
  // Each step is rendered by itself with its own label, so joining the pieces must not depend on
  // neighbouring steps.
  for (std::size_t i = 0; i < recorded.size(); ++i) texts.push_back(recorded_step_text(recorded[i], labels[i]));
  EXPECT_EQ(recorded_script_of(texts), render_recorded_script(recorded, labels));
  EXPECT_EQ(recorded_script_of({}), "flow: []\n");
}

// A recording on a thread of its own (the recorder's state is per thread)
// into a fresh folder, over a tree with a few elements.
class Recording {
 public:
  // `path` is set in the body because `folder_` is declared after it and does not exist yet when
  // `path` is initialized. With `record` false only the log runs, and `path` names a file that
  // nobody has written.
  explicit Recording(bool record = true) {
    path = folder_ / "flow.yaml";
    if (record)
      ActionRecorder::start(path);
    else
      start_action_log();
  }
  // Puts a new leaf under the tree's stack and returns its id for `send`. An element id is what
  // makes a node visible to the recorder; leave it out for a node whose events should be ignored.
  NodeId add(std::string kind_name, std::optional<std::string> id, AnyValue props = {},
             std::optional<std::string> label = std::nullopt) {
    // The lambda moves out of the captured parameters, so it is good for a single run.
    return orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      const NodeId node = t.create_node(kind_name, std::move(props), orv_core::layout::native_leaf_layout(), {},
                                        true, false, orv_reactive::Scope::root());
      t.append_child(tree.stack, node);
      if (id) t.set_element_id(node, std::move(*id));
      if (label) {
        orv_spec::NodeProps patch;
        patch.label = std::move(*label);
        t.merge_node_props(node, std::move(patch));
      }
      return node;
    });
  }

  // Delivers an event through the shell by the node's word, so the recorder sees it on the way.
  // The payload's type has to fit the kind: a string for text, a double for a committed value,
  // nothing for a click or tap.
  static void send(NodeId node, std::uint8_t event_kind, AnyValue payload = {}) {
    orv_core::shell::send_node_event(node.to_word(), NativeEvent{event_kind, std::move(payload)});
  }
  // `text` is the field's whole new content, not the characters added: typing "abc" is sent as
  // "a", "ab", "abc".
  static void type(NodeId node, std::string text) { send(node, kind::text_changed, AnyValue::of(std::move(text))); }

  // Copies the steps while the state is borrowed, so the caller can go on sending events without
  // holding the borrow. It reads the calling thread's state and therefore belongs inside the body
  // given to `on_fresh_thread`.
  static std::vector<Step> steps() {
    const auto state = script_thread_state().borrow();
    const auto recorded = state->recorder.steps();
    return {recorded.begin(), recorded.end()};
  }
  // Entry i is the label of entry i in `steps()`.
  static Labels labels() {
    const auto state = script_thread_state().borrow();
    const auto recorded = state->recorder.labels();
    return {recorded.begin(), recorded.end()};
  }
  static std::uint64_t revision() { return orv_script_protocol::recorder_revision_signal().get_untracked(); }
  // Directory iteration has no fixed order, so compare the result directly only when at most one
  // name is expected.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    return names;
  }

  testing::InstalledTree tree;
  std::filesystem::path path;

 private:
  const orv::testing::TempFolder folder_{"orv-recorder"};
};

// A final line break adds no empty entry, so the size of the result is the number of lines logged.
std::vector<std::string> stdout_lines(const std::string& captured) {
  std::vector<std::string> lines;
  std::istringstream in(captured);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

template <class Body>
void on_fresh_thread(Body body) {
  // The join comes before the return, so a body may capture locals by reference, and bodies never
  // overlap in their capture of standard output. A failed ASSERT leaves only the body, while an
  // exception that escapes it would end the whole process.
  std::thread(body).join();
}

TEST(ActionRecorder, StartWritesAnEmptyPrivateScriptAndRaisesTheSignals) {
  on_fresh_thread([] {
    Recording recording;
    // The file is there as soon as recording starts, before any action.
    EXPECT_EQ(orv::testing::file_contents(recording.path), "flow: []\n");
    struct stat info {};
    ASSERT_EQ(::stat(recording.path.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(orv_script_protocol::recorder_active_signal().get_untracked());
    EXPECT_EQ(Recording::revision(), 1u);
  });
}

TEST(ActionRecorder, TextEntryFoldsPerFieldAndEveryChangeIsLogged) {
  on_fresh_thread([] {
    Recording recording;
    const NodeId search = recording.add("orv.text_field", "search");
    const NodeId other = recording.add("orv.text_field", "other");
    ::testing::internal::CaptureStdout();
    // Three changes give three log lines but a single step holding the last text.
    for (const char* text : {"a", "ab", "abc"}) Recording::type(search, text);
    const auto lines = stdout_lines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(lines, (std::vector<std::string>{"orv record \u25B8 input search = \"a\"",
                                               "orv record \u25B8 input search = \"ab\"",
                                               "orv record \u25B8 input search = \"abc\""}));
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{steps::Input{.id = "search", .text = "abc"}}));

    ::testing::internal::CaptureStdout();
    // An action on another field ends the fold: the next change in `search` starts a third step
    // and leaves the earlier "abc" as it was.
    Recording::type(other, "b");
    Recording::type(search, "abcd");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{steps::Input{.id = "search", .text = "abc"},
                                                     steps::Input{.id = "other", .text = "b"},
                                                     steps::Input{.id = "search", .text = "abcd"}}));
    EXPECT_EQ(orv::testing::file_contents(recording.path), render_recorded_script(Recording::steps(), Recording::labels()));
  });
}

TEST(ActionRecorder, AClickAndTheTapsThatFollowItAreOneTap) {
  on_fresh_thread([] {
    Recording recording;
    const NodeId save = recording.add("orv.button", "save", {}, "Save trip");
    const NodeId bare = recording.add("orv.button", std::nullopt, {}, "No id");
    const Step tap = steps::Tap{.id = "save", .repeat = 1};
    // Taken after the start, which has already raised the revision, so that only the events of the
    // bare button could change it.
    const std::uint64_t before = Recording::revision();
    ::testing::internal::CaptureStdout();
    Recording::send(bare, kind::click);
    Recording::send(bare, kind::tap);
    EXPECT_EQ(Recording::revision(), before) << "a node without an element id is not observed";

    // One click and two taps on the same node make one step and also just one log line, unlike
    // text entry, where folded changes are still logged.
    Recording::send(save, kind::click);
    Recording::send(save, kind::tap);
    Recording::send(save, kind::tap);
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{tap}));
    const NodeId field = recording.add("orv.text_field", "field");
    Recording::type(field, "x");
    Recording::send(save, kind::tap);  // after another action: a tap of its own
    const auto lines = stdout_lines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(lines, (std::vector<std::string>{"orv record \u25B8 tap save  \"Save trip\"",
                                               "orv record \u25B8 input field = \"x\"",
                                               "orv record \u25B8 tap save  \"Save trip\""}));
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{tap, steps::Input{.id = "field", .text = "x"}, tap}));
  });
}

TEST(ActionRecorder, EachKindOfActionBecomesItsStep) {
  on_fresh_thread([] {
    Recording recording;
    // One slider receives events of every kind below: the step is chosen by the event kind, not by
    // the kind of node.
    const NodeId node = recording.add("orv.slider", "x");
    ::testing::internal::CaptureStdout();
    // The payloads carry different types: a double for the value, an unsigned and a signed integer
    // for the two indexes, and a byte for the toggle, where 1 becomes `true`.
    Recording::send(node, kind::value_committed, AnyValue::of(0.25));
    Recording::send(node, kind::activated, AnyValue::of(std::uint64_t{4}));
    Recording::send(node, kind::selected, AnyValue::of(std::int64_t{1}));
    Recording::send(node, kind::selected, AnyValue::of(std::int64_t{2}));  // the picker's final choice wins
    Recording::send(node, kind::toggled, AnyValue::of(std::uint8_t{1}));
    // The kind matches but the payload is a string, so no step is added and the select recorded
    // earlier keeps its index 2.
    Recording::send(node, kind::selected, AnyValue::of(std::string("not an index")));  // ignored
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Recording::steps(),
              (std::vector<Step>{steps::SetValue{.id = "x", .value = 0.25}, steps::Activate{.id = "x", .index = 4},
                                 steps::Select{.id = "x", .index = 2}, steps::Toggle{.id = "x", .value = true}}));
  });
}

// One router that shows whatever it was last sent to, and publishes it
// with a title as a navigation piece does.
struct Routes {
  // The closures hold `this`, so the object has to stay in place and alive for as long as the
  // router may be asked. `shown` is already initialized when the body runs, although it is
  // declared below.
  Routes() {
    orv_core::nav::Router router;
    router.enabled = [] { return true; };
    router.open = [](std::string_view) { return true; };
    router.current_segment = [this] { return shown; };
    router.path = [this] { return std::vector<std::string>{shown}; };
    orv_core::nav::register_router(std::move(router));
    orv_core::shell::pump_events();  // the start route is known before anyone acts
  }
  // `shown` must change first, because the path published next is read back through the router's
  // closures.
  void go(std::string segment, std::optional<std::string_view> title) {
    shown = std::move(segment);
    orv_core::nav::set_current_path(orv_core::nav::current_route_path().value_or(""), title);
  }
  // The start route is no navigation: the test that uses this router expects no step for "home".
  std::string shown = "home";
};

TEST(ActionRecorder, NavigationsFoldAndFollowTheTapThatCausedThem) {
  on_fresh_thread([] {
    Recording recording;
    Routes routes;
    const NodeId save = recording.add("orv.button", "save", {}, "Save");
    ::testing::internal::CaptureStdout();
    // Two navigations in a row leave one step, and the label is replaced together with the route:
    // "b" with "B".
    routes.go("a", "A");
    routes.go("b", "B");
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{steps::Navigate{.route = "b"}}));
    EXPECT_EQ(Recording::labels(), (Labels{"B"}));

    // A button that saves and shows what it saved, within one pump pass:
    // replayed without the tap, the script would show a trip never saved.
    Recording::send(save, kind::click);
    routes.go("trip", "Trip");
    // Two passes later: the same.
    Recording::send(save, kind::click);
    orv_core::shell::pump_events();
    // No title means no label, even though the navigation before it had one.
    routes.go("", std::nullopt);
    const auto lines = stdout_lines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(Recording::steps(),
              (std::vector<Step>{steps::Navigate{.route = "b"}, steps::Tap{.id = "save", .repeat = 1},
                                 steps::Navigate{.route = "trip"}, steps::Tap{.id = "save", .repeat = 1},
                                 steps::Navigate{.route = ""}}));
    EXPECT_EQ(Recording::labels(), (Labels{"B", "Save", "Trip", "Save", std::nullopt}));
    // The log has one line more than the five steps, since the navigation to "a" was logged before
    // "b" replaced it: a, b, tap, trip, tap and the empty route.
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), "orv record \u25B8 navigate \u2192 /");
    EXPECT_EQ(orv::testing::file_contents(recording.path), render_recorded_script(Recording::steps(), Recording::labels()));
  });
}

// A field may hand over bytes that are no UTF-8 (a paste from elsewhere),
// and an application may make element ids and routes of its data (a file
// name): the recording goes on, with each bad sequence as U+FFFD, and stays
// a script that can be written and read.
TEST(ActionRecorder, BytesThatAreNoUtf8AreRecordedAsReplacementCharacters) {
  on_fresh_thread([] {
    Recording recording;
    const NodeId note = recording.add("orv.text_field", "note",
                                      AnyValue::of(orv_core::tree::TextFieldProps{.text = ""}), "Note");
    // 0xE9 opens a three-byte UTF-8 sequence, but nothing follows it here. The stored id therefore
    // differs from the node's own, and the fold of click and tap has to work all the same.
    const NodeId open = recording.add("orv.button", "open-caf\xE9", {}, "Open");
    ::testing::internal::CaptureStdout();
    // Three bad sequences give three replacement characters: the unfinished 0xE9 before the space,
    // then 0xFF and 0xFE, neither of which can occur in UTF-8.
    Recording::type(note, "caf\xE9 \xFF\xFE ok");
    Recording::send(open, kind::click);
    Recording::send(open, kind::tap);
    orv_core::nav::set_current_path("trips/caf\xE9", std::nullopt);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Recording::steps(), (std::vector<Step>{steps::Input{.id = "note", .text = "caf\uFFFD \uFFFD\uFFFD ok"},
                                                     steps::Tap{.id = "open-caf\uFFFD", .repeat = 1},
                                                     steps::Navigate{.route = "trips/caf\uFFFD"}}))
        << "the tap that follows its click is still the same action";
    EXPECT_EQ(orv::testing::file_contents(recording.path),
              "flow:\n- input:\n    id: note # \"Note\"\n    text: caf\uFFFD \uFFFD\uFFFD ok\n"
              "- tap:\n    id: open-caf\uFFFD # \"Open\"\n    if_present: false\n    modifiers: []\n    repeat: 1\n"
              "- navigate:\n    route: trips/caf\uFFFD\n");
  });
}

TEST(ActionRecorder, ASecureFieldsTextIsNeitherRecordedNorLoggedNorALabel) {
  on_fresh_thread([] {
    Recording recording;
    // Builds the props of a field that already shows `text`. Neither field below gets a label of
    // its own, so the shown text is the only thing a label could come from.
    const auto field = [](std::string text) {
      return AnyValue::of(orv_core::tree::TextFieldProps{.text = std::move(text)});
    };
    const NodeId pin = recording.add("orv.text_field", "pin", field("s3cret"));
    // The field is made secure before the first event, so that no change is observed while it is
    // still an open one.
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      t.set_secure(pin, AnyValue::of(orv_core::tree::TextOptions{.secure = 1}));
    });
    const NodeId city = recording.add("orv.text_field", "city", field("Rome"));
    ::testing::internal::CaptureStdout();
    // The typed text contains the shown one, so the search for "s3cret" in the file below would
    // find either of them.
    Recording::type(pin, "s3cret!");
    Recording::type(city, "Rome!");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The pin line ends after the placeholder, without a label. The city line is labelled "Rome",
    // the text in the node's props, because sending the event does not change them to "Rome!".
    EXPECT_EQ(printed,
              "orv record \u25B8 input pin = \"<redacted>\"\n"
              "orv record \u25B8 input city = \"Rome!\"  \"Rome\"\n");
    EXPECT_EQ(Recording::steps()[0], (Step{steps::Input{.id = "pin", .text = "<redacted>"}}));
    EXPECT_EQ(Recording::labels(), (Labels{std::nullopt, "Rome"})) << "the shown text labels only an open field";
    EXPECT_EQ(orv::testing::file_contents(recording.path).find("s3cret"), std::string::npos);
  });
}

// Stands in for the rename call: it reports a denied access through errno and touches no file, so
// the failure comes at the very last step of a replacement.
int refuse_rename(const char*, const char*) {
  errno = EACCES;
  return -1;
}

TEST(ActionRecorder, AFailedReplacementKeepsThePreviousCompleteScript) {
  on_fresh_thread([] {
    Recording recording;
    const NodeId go = recording.add("orv.button", "go");
    ::testing::internal::CaptureStdout();
    Recording::send(go, kind::click);
    const std::string before = orv::testing::file_contents(recording.path);
    // `script_file_rename()` gives a reference to the function in use, so the exchange installs
    // the refusing one and hands back the real one. It is restored before the checks, so that
    // later writes can succeed again.
    const RenameFunction saved = std::exchange(script_file_rename(), &refuse_rename);
    Recording::send(recording.add("orv.button", "stop"), kind::click);
    script_file_rename() = saved;
    ::testing::internal::GetCapturedStdout();
    // The file still holds only the tap on "go", while the steps in memory already include the one
    // on "stop".
    EXPECT_EQ(orv::testing::file_contents(recording.path), before);
    EXPECT_EQ(recording.files(), (std::vector<std::string>{"flow.yaml"})) << "no temporary file is left";
    EXPECT_EQ(Recording::steps().size(), 2u) << "the recording itself goes on";
  });
}

// A path through a folder that is not there names no file: not even the one
// it would name once its ".." were taken away by the letter.
TEST(ActionRecorder, AnUnwritablePathOnlyCostsTheFile) {
  // Taken by the letter, "missing/../flow.yaml" is the same as "flow.yaml", the file that holds
  // "kept". The system looks up "missing" first and fails, and the recorder must not shorten the
  // path before that.
  for (const char* through : {"missing", "missing/.."}) {
    SCOPED_TRACE(through);
    on_fresh_thread([&] {
      Recording recording;
      // Overwrites the script that the fixture's start has just written, so any later write to
      // this file shows.
      std::ofstream(recording.path) << "kept";
      // A second start on the same thread turns the recording to the new path; no error reaches
      // the caller, and steps are still collected.
      ActionRecorder::start(recording.path.parent_path() / through / "flow.yaml");
      const NodeId go = recording.add("orv.button", "go");
      ::testing::internal::CaptureStdout();
      Recording::send(go, kind::click);
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(Recording::steps(), (std::vector<Step>{steps::Tap{.id = "go", .repeat = 1}}));
      EXPECT_EQ(orv::testing::file_contents(recording.path), "kept");
      EXPECT_EQ(recording.files(), (std::vector<std::string>{"flow.yaml"})) << "nothing else is written";
    });
  }
}

// A recording named at something that is not a regular file leaves it as it
// was: no file is put in place of a device, a FIFO, a folder or a link. A
// link to a file keeps pointing at it, and that file holds the script.
TEST(ActionRecorder, OnlyARegularFileOrNothingAtThePathIsReplaced) {
  on_fresh_thread([] {
    // Kept apart from the fixture's own folder, so that the entries can be counted: target.yaml,
    // device, link, dangling, folder and fifo make the 6 expected below.
    const orv::testing::TempFolder folder("orv-recorder-kinds");
    std::ofstream(folder / "target.yaml") << "kept";
    std::filesystem::create_symlink("/dev/null", folder / "device");
    std::filesystem::create_symlink(folder / "target.yaml", folder / "link");
    std::filesystem::create_symlink(folder / "absent", folder / "dangling");
    std::filesystem::create_directory(folder / "folder");
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a
    // recorder that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // `symlink_status` does not follow links, so "device" and "dangling" count as links, and
    // replacing either by a regular file would show.
    const auto kind_of = [](const std::filesystem::path& path) {
      return std::filesystem::symlink_status(path).type();
    };
    Recording recording;
    const NodeId go = recording.add("orv.button", "go");
    // "link" is left out because it leads to a regular file and is the case where a write is
    // expected; it is tested after the loop.
    for (const char* name : {"device", "dangling", "folder", "fifo"}) {
      const std::filesystem::path path = folder / name;
      const std::filesystem::file_type before = kind_of(path);
      ActionRecorder::start(path);
      ::testing::internal::CaptureStdout();
      Recording::send(go, kind::click);
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(kind_of(path), before) << name;
    }
    EXPECT_EQ(orv::testing::file_contents(folder / "target.yaml"), "kept");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 6) << "no temporary is left";
    ActionRecorder::start(folder / "link");
    EXPECT_EQ(kind_of(folder / "link"), std::filesystem::file_type::symlink);
    EXPECT_TRUE(orv::testing::file_contents(folder / "target.yaml").starts_with("flow:")) << "the linked file is replaced";
    // Puts the old content back, so that the next check can pass only if the start below writes
    // the file again.
    std::ofstream(folder / "target.yaml") << "kept";
    ActionRecorder::start(folder / "target.yaml");
    EXPECT_TRUE(orv::testing::file_contents(folder / "target.yaml").starts_with("flow:")) << "a regular file is replaced";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 6) << "no temporary is left";
  });
}

TEST(ActionRecorder, TheLogAloneRecordsNothing) {
  on_fresh_thread([] {
    // With `false` the fixture calls `start_action_log`, so actions are printed with the logging
    // prefix but neither steps nor a file come of them.
    Recording logging(false);
    const NodeId go = logging.add("orv.button", "go", {}, "Go");
    ::testing::internal::CaptureStdout();
    Recording::send(go, kind::click);
    orv_core::nav::set_current_path("trip", std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "orvscript \u25B8 tap go  \"Go\"\norvscript \u25B8 navigate \u2192 trip\n");
    EXPECT_TRUE(Recording::steps().empty());
    EXPECT_TRUE(logging.files().empty());
    // The click and the navigation make 2. Starting the log adds nothing, whereas starting a
    // recording already brings the revision to 1.
    EXPECT_EQ(Recording::revision(), 2u) << "each observed action still counts";
  });
}

}  // namespace
}  // namespace orv_script
