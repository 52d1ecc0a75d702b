/*
 * Runs autodrive scripts, which are commands separated by semicolons, and checks what reaches the
 * host. Most tests use ScriptedHost, which resolves three fixed ids to node numbers and records
 * texts and events in the order they arrive. The random test compares that record with
 * ScriptModel, a second reading of the same script. The shot tests hand back chosen bytes and then
 * look at the file system, with a trailing press to show that the script went on. The last test
 * goes through an installed tree and its fake backend.
 */
#include "orv/core/autodrive/autodrive.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "orv/testing/file_contents.hpp"
#include "orv/testing/file_size_limit.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/temp_folder.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::autodrive {
namespace {

using orv_core::testing::on_fresh_thread;

// Nodes by element id with frames; records what the script does to them.
struct ScriptedHost : AutodriveHost {
  // Every shot on this host fails with this text, which the log test expects word for word; hosts
  // that need a picture override it.
  PngResult snapshot_png() override { return std::unexpected(std::string("no window")); }
  std::optional<NodeId> find_by_element_id(std::string_view id) override {
    auto found = ids.find(std::string(id));
    if (found == ids.end()) return std::nullopt;
    return NodeId{1, found->second};
  }
  std::optional<layout::Rect> frame(NodeId node) override {
    if (node.index == 2) return std::nullopt;  // "hidden" has no frame
    // The origin is not zero on purpose: a tap at the centre must read 50,25 in the node's own
    // coordinates, and would read 60,35 if the origin were added.
    return layout::Rect{10, 10, 100, 50};
  }
  void set_node_text(NodeId node, std::string_view text) override {
    texts.emplace_back(node.index, text);
  }
  void send_node_event(NodeId node, SyntheticEvent event) override {
    events.emplace_back(node.index, std::move(event));
  }

  // frame() knows "hidden" by its number 2, and ScriptModel::run holds a copy of this table, so a
  // changed id or number has to change in all three places.
  std::map<std::string, std::uint32_t> ids{{"save", 1}, {"hidden", 2}, {"name", 3}};
  std::vector<std::pair<std::uint32_t, std::string>> texts;
  std::vector<std::pair<std::uint32_t, SyntheticEvent>> events;
};

TEST(Autodrive, VerbsSendTheirEvents) {
  // A drag starts at the centre and sends three Pans whose last field counts 0, 1, 2. With 40:-10
  // the centre 50,25 moves to 90,15. If either offset is unreadable both become 0, so x:1 does not
  // move by 1. Unreadable values become 0 for value, -1 for select, and false for toggle, where
  // only the exact word "true" turns it on.
  const std::pair<std::string_view, std::vector<SyntheticEvent>> cases[] = {
      {"save:tap", {Tap{50, 25}}},
      {"save:press", {Press{}}},
      {"save:drag:40:-10", {Pan{50, 25, 0, 0, 0}, Pan{90, 15, 40, -10, 1}, Pan{90, 15, 40, -10, 2}}},
      {"save:drag:+40:-10", {Pan{50, 25, 0, 0, 0}, Pan{90, 15, 40, -10, 1}, Pan{90, 15, 40, -10, 2}}},
      {"save:drag:x:1", {Pan{50, 25, 0, 0, 0}, Pan{50, 25, 0, 0, 1}, Pan{50, 25, 0, 0, 2}}},
      {"save:value:2.5", {ValueChanged{2.5}}},
      {"save:value:+2.5", {ValueChanged{2.5}}},
      {"save:value:+-2.5", {ValueChanged{0}}},
      {"save:value:much", {ValueChanged{0}}},
      {"save:toggle:true", {Toggled{true}}},
      {"save:toggle:True", {Toggled{false}}},
      {"save:select:3", {Selection{3}}},
      {"save:select:+4", {Selection{4}}},
      {"save:select:three", {Selection{-1}}},
      {"save:select:-", {Selection{-1}}},
      {"save:select:99999999999999999999", {Selection{-1}}},
      {"hidden:tap", {}},
      {"hidden:drag:1:1", {}},
      {"save", {}},
      {";;;", {}},
  };
  for (const auto& [script, expected] : cases) {
    // A new host for each script keeps the events of one case out of the next.
    ScriptedHost host;
    run_autodrive(script, host);
    std::vector<SyntheticEvent> sent;
    for (auto& [node, event] : host.events) sent.push_back(event);
    EXPECT_EQ(sent, expected) << script;
  }
}

// A plain reading of the script, command by command, over the nodes of
// ScriptedHost: what it sets and sends.
struct ScriptModel {
  // run() appends to both lists and never clears them, so a model is good for one script. Texts
  // keep their node number, events do not.
  std::vector<std::pair<std::uint32_t, std::string>> texts;
  std::vector<SyntheticEvent> events;

  // Decimal digits with one optional point and exponent; a leading sign,
  // "+" too. Words such as inf or nan do not read as numbers.
  static std::optional<double> number(const std::string& text) {
    // The whole text has to match: strtod alone would read "1e" as 1 and accept "0x10" and "inf".
    // "2." and ".5" pass, "+-1" does not.
    static const std::regex decimal(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    if (!std::regex_match(text, decimal)) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);  // past the range: infinity or 0
  }
  static std::int64_t index(const std::string& text) {
    static const std::regex whole(R"([+-]?\d+)");
    if (!std::regex_match(text, whole)) return -1;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would turn
    // a good number into -1. Twenty nines overflow and give -1, while -9223372036854775808 just
    // fits and is kept.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? -1 : value;
  }

  void run(const std::string& script) {
    std::stringstream pieces(script);
    for (std::string command; std::getline(pieces, command, ';');) {
      // Doubled semicolons leave empty pieces, which count as no command.
      if (command.empty()) continue;
      std::vector<std::string> parts;
      std::size_t at = 0;
      // Only the first two colons split, so the third part keeps its own: "name:text:Paris: 3"
      // gives "name", "text" and "Paris: 3". "save" gives one part, and "save:" gives two, the
      // second empty.
      while (parts.size() < 2 && command.find(':', at) != std::string::npos) {
        parts.push_back(command.substr(at, command.find(':', at) - at));
        at = command.find(':', at) + 1;
      }
      parts.push_back(command.substr(at));
      const std::map<std::string, std::uint32_t> nodes{{"save", 1}, {"hidden", 2}, {"name", 3}};
      // A shot neither sets text nor sends an event, so the model passes over it, as it does over
      // unknown ids and commands with no verb.
      if (parts[0] == "shot" || !nodes.contains(parts[0]) || parts.size() < 2) continue;
      const std::uint32_t node = nodes.at(parts[0]);
      const std::string& verb = parts[1];
      const bool framed = node != 2;  // 100 x 50
      if (verb == "tap" && framed) events.push_back(Tap{50, 25});
      // Press carries no position, so it reaches "hidden" too, unlike tap and drag.
      if (verb == "press") events.push_back(Press{});
      if (verb == "drag" && framed) {
        // Both offsets stay 0 unless both read as numbers. For "1:2:3" the second is "2:3", which
        // does not, so nothing moves. A drag with no value at all still sends its three Pans.
        double dx = 0, dy = 0;
        if (parts.size() == 3 && parts[2].find(':') != std::string::npos) {
          const auto x = number(parts[2].substr(0, parts[2].find(':')));
          const auto y = number(parts[2].substr(parts[2].find(':') + 1));
          if (x && y) dx = *x, dy = *y;
        }
        events.push_back(Pan{50, 25, 0, 0, 0});
        events.push_back(Pan{50 + dx, 25 + dy, dx, dy, 1});
        events.push_back(Pan{50 + dx, 25 + dy, dx, dy, 2});
      }
      // The verbs below need a value. "save:text" stops here, but "save:text:" has an empty third
      // part and sets an empty text.
      if (parts.size() < 3) continue;
      const std::string& value = parts[2];
      if (verb == "text") {
        texts.emplace_back(node, value);
        events.push_back(TextChanged{value});
      }
      if (verb == "value") events.push_back(ValueChanged{number(value).value_or(0)});
      if (verb == "toggle") events.push_back(Toggled{value == "true"});
      if (verb == "select") events.push_back(Selection{index(value)});
    }
  }
};

// Random scripts from a table of names, verbs and values (odd numbers
// among them), each run by the driver and the model.
TEST(Autodrive, RandomScriptsDoWhatAPlainReadingSays) {
  const char* const names[] = {"save", "hidden", "name", "nowhere", "shot", "", "save:"};
  const char* const verbs[] = {"tap", "press", "drag", "text", "value", "toggle", "select", "wiggle", "", "Tap"};
  const char* const values[] = {"3", "+4", "-2.5", "2.", ".5", "inf", "-inf", "nan", "1e999", "-1e999", "1e-999",
                                "-0", "0x10", "1e", "+-1", "x", "40:-10", "+40:inf", "1:2:3", "true", "True",
                                "99999999999999999999", "-9223372036854775808", "Paris: 3", ""};
  // The seeds are fixed and the standard defines the output of mt19937, so the seed in a failure
  // message brings the same script back. Taking remainders instead of a library distribution keeps
  // this true across standard libraries.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    // The generic parameter takes each table by reference, so it stays an array and std::size can
    // count it.
    const auto pick = [&](const auto& table) { return std::string(table[random() % std::size(table)]); };
    std::string script;
    for (std::uint32_t n = random() % 6; n > 0; --n) {
      std::string command = pick(names);
      // Verb and value are drawn independently, so a value can land in the verb's place, as in
      // "save:3". The name "save:" followed by a verb gives "save::tap", where the verb is empty.
      if (random() % 5) command += ":" + pick(verbs);
      if (random() % 3) command += ":" + pick(values);
      script += command + (random() % 4 ? ";" : ";;");
    }
    ScriptModel model;
    model.run(script);
    ScriptedHost host;
    run_autodrive(script, host);
    std::vector<SyntheticEvent> sent;
    for (auto& [node, event] : host.events) sent.push_back(event);
    EXPECT_EQ(sent, model.events) << "seed " << seed << ": " << script;
    EXPECT_EQ(host.texts, model.texts) << "seed " << seed << ": " << script;
  }
}

TEST(Autodrive, TextIsSetThenReportedAndKeepsItsColons) {
  ScriptedHost host;
  run_autodrive("name:text:Paris: 3 days", host);
  // ASSERT stops the test here, since the next line indexes the list and would read past the end
  // of an empty one.
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host.texts[0].second, "Paris: 3 days");
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].second, SyntheticEvent(TextChanged{"Paris: 3 days"}));
  EXPECT_EQ(native_event_index(host.events[0].second), 1);
}

// Only a missing node and a failed snapshot are reported; an unknown verb,
// or a value verb without its value, does nothing and says nothing.
TEST(Autodrive, ProblemsAreReportedAndTheRestStillRuns) {
  orv::testing::LogCapture log;
  ScriptedHost host;
  // The wiggles and the bare text must leave no log line, so the exact list of two messages checks
  // their silence as well. The closing press shows that neither problem ends the script.
  run_autodrive("nowhere:tap;save:wiggle;save:text;save:wiggle:3;shot:/tmp/x.png;save:press", host);
  EXPECT_EQ(log.messages("orv_core"),
            (std::vector<std::string>{"orv autodrive: id nowhere not found",
                                      "orv autodrive: snapshot failed: no window"}));
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].second, SyntheticEvent(Press{}));
}

// A FIFO at the path, read or not: the shot is refused at once, nothing goes
// into it, and the next command runs.
TEST(Autodrive, ShotRefusesAFifoInsteadOfWaitingOnIt) {
  struct SnapshotHost : ScriptedHost {
    // The snapshot succeeds here, so a refusal can only come from the path.
    PngResult snapshot_png() override { return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}; }
  };
  const orv::testing::TempFolder folder("orv-autodrive");
  const auto fifo = folder / "fifo";
  // Without a reader, a plain open for writing would block; with one it would succeed and bytes
  // could go in. The two rounds cover both.
  for (const bool read : {false, true}) {
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although nobody writes yet; without it the test itself
    // would wait here.
    const int reader = read ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    SnapshotHost host;
    // The script runs on another thread so that this one can time it. The future from std::async
    // also waits in its destructor, so a stuck run has to be released below before the scope ends.
    auto run = std::async(std::launch::async, [&] { run_autodrive("shot:" + fifo.string() + ";save:press", host); });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A reader releases the writer, so the test fails instead of hanging.
      const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      run.wait();
      ::close(release);
      ADD_FAILURE() << "the shot waited for a reader";
    }
    EXPECT_EQ(host.events.size(), 1u) << "read: " << read;
    if (read) {
      char byte = 0;
      // An empty FIFO gives 0 when no writer holds it, or -1 when one does; a single byte that got
      // in would give 1.
      EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
      ::close(reader);
    }
  }
}

// A disk that fills up half way through a shot over an earlier one: the
// earlier picture stays whole, with its permissions, and nothing is left
// beside it; the next shot replaces it. Checked once the limit is lifted.
TEST(Autodrive, AShotThatFailsHalfWayKeepsTheEarlierPicture) {
  struct SnapshotHost : ScriptedHost {
    // 64 bytes against the limit of 16 below, so the picture cannot be written whole.
    PngResult snapshot_png() override { return std::vector<std::uint8_t>(64, 'n'); }
  };
  const orv::testing::TempFolder folder("orv-autodrive");
  const auto path = folder / "shot.png";
  std::ofstream(path) << "the earlier picture";
  // A new file commonly gets 0644, so finding 0640 at the end shows that the mode was carried over
  // to the replacement.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  SnapshotHost host;
  {
    const orv::testing::FileSizeLimit full(16);
    run_autodrive("shot:" + path.string() + ";save:press", host);
  }
  EXPECT_EQ(host.events.size(), 1u);
  EXPECT_EQ(orv::testing::file_contents(path), "the earlier picture");
  // Lists the whole folder, so a leftover temporary file would show under any name.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) found.push_back(entry.path().filename());
    return found;
  };
  EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});

  run_autodrive("shot:" + path.string(), host);
  EXPECT_EQ(orv::testing::file_contents(path), std::string(64, 'n'));
  EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Overrides only the two calls that act on nodes; lookup and snapshot stay with TreeAutodriveHost,
// which is what the test is after.
struct TreeHost : TreeAutodriveHost {
  void set_node_text(NodeId, std::string_view) override {}
  void send_node_event(NodeId node, SyntheticEvent event) override {
    events.emplace_back(node, std::move(event));
  }
  std::vector<std::pair<NodeId, SyntheticEvent>> events;
};

TEST(Autodrive, ShotAsksTheBackendForASnapshotAndWritesIt) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    const NodeId save = installed.add();
    // The script finds the node by this element id, so it has to be set before the run.
    shell::backend_call([&](tree::NodeOps& t) { t.set_element_id(save, "save_trip"); });
    const orv::testing::TempFolder folder("orv-autodrive");
    const auto path = folder / "shot.png";

    TreeHost host;
    run_autodrive("shot:" + path.string() + ";save_trip:press", host);

    EXPECT_EQ(installed.fake->calls_of("snapshot_view").size(), 1u);
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    // Compares the length of the file with the fake's picture, not its contents.
    EXPECT_EQ(bytes.size(), installed.fake->snapshot_bytes.size());
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].first, save);
  });
}

}  // namespace
}  // namespace orv_core::autodrive
