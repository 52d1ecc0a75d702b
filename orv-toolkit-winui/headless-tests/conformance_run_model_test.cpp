// Conformance runs over a live form, each against a plain model of what the
// report says. A seed registers a random set of tests: ones that tap the
// form and pass, fail at a case, fail with a text or a fault holding quotes,
// control characters, bytes that are not UTF-8 or thousands of characters,
// pause shorter or longer than their limit, never end, keep tapping the form
// until cancelled, check that nothing taps the form while they wait, and
// need a capability or a probe the backend lacks; gui or headless, with page
// shots, under repeated and hostile names. A random filter (empty, exact,
// globs, none matching) selects them, under a random shots policy and case
// time limit. The run's report, read once it is done, holds exactly the
// model's records in the model's order, is written and read back unchanged,
// and the catalogue lists every registered test. A test cut off by its limit
// never drives the form once the next test has begun.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/json/object.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/process/base64.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/conformance/listing.hpp"
#include "orv/script/conformance/run.hpp"
#include "orv/script/conformance/test_host.hpp"
#include "orv/script_protocol/records.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless::conformance_run {
namespace {

namespace core = orv_core::conformance;
namespace ck = orv_script::conformance::ck;
using orv_pieces::AnyPiece;
using orv_pieces::dress;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_script::conformance::TestHost;
using orv_script_protocol::ScreenshotPolicy;
using TestOutcome = core::TestOutcome;

enum class Kind {
  Passes, FailsACase, FailsWithText, Faults, Pauses, NeverEnds, KeepsTapping, ChecksQuiet, LacksProbe, LacksCap
};
constexpr int kKinds = 10;

struct Planned {
  std::string path;  // as registered
  Kind kind = Kind::Passes;
  bool headless = true;
  std::vector<std::string> shots, proves;
  std::optional<double> timeout_secs;
  double pause = 0;
  std::string text;  // of a failure or a fault
};

// What a seed's tests reach: the plan, the form's clicks, the capability
// the backend lacks.
struct World {
  std::vector<Planned> plan;
  orv_reactive::Signal<int> clicks;
  orv_core::Cap missing_cap{};
};
thread_local World* world = nullptr;

// Cases one after another; the first failure ends the body.
class Sequence final : public core::TestFuture {
 public:
  Sequence(TestHost host, std::vector<orv_script::conformance::ConformanceCase> cases, bool forever = false)
      : host_(std::move(host)), cases_(std::move(cases)), forever_(forever) {}
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override {
    while (true) {
      if (!running_) {
        if (next_ == cases_.size()) {
          if (!forever_) return TestOutcome{};
          next_ = 0;
        }
        running_ = host_(cases_[next_++]);
      }
      auto result = running_->poll(waker);
      if (result.is_pending()) return orv_async::pending;
      running_.reset();
      if (!result.value()) return std::move(result.value());
    }
  }

 private:
  TestHost host_;
  std::vector<orv_script::conformance::ConformanceCase> cases_;
  bool forever_;
  std::size_t next_ = 0;
  core::BoxedTestFuture running_;
};

class Pending final : public core::TestFuture {
 public:
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override { return orv_async::pending; }
};

class FailsWith final : public core::TestFuture {
 public:
  explicit FailsWith(std::string text) : text_(std::move(text)) {}
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker&) override { return TestOutcome(std::unexpected(text_)); }

 private:
  std::string text_;
};

// Waits, and fails when the form was tapped meanwhile.
class ChecksQuiet final : public core::TestFuture {
 public:
  explicit ChecksQuiet(TestHost host) : wait_(host(ck::Pause{0.3})), before_(world->clicks.get_untracked()) {}
  orv_async::Poll<TestOutcome> poll(const orv_async::Waker& waker) override {
    if (wait_->poll(waker).is_pending()) return orv_async::pending;
    const int after = world->clicks.get_untracked();
    if (after != before_) return TestOutcome(std::unexpected(fmt::format("tapped from {} to {}", before_, after)));
    return TestOutcome{};
  }

 private:
  core::BoxedTestFuture wait_;
  int before_;
};

core::BoxedTestFuture body_of(const Planned& p, const TestHost& host) {
  switch (p.kind) {
    case Kind::Passes:
      return std::make_unique<Sequence>(host, std::vector<orv_script::conformance::ConformanceCase>{
                                                  ck::Tap{"go"}, ck::AssertVisible{"count"}});
    case Kind::FailsACase:
      return std::make_unique<Sequence>(
          host, std::vector<orv_script::conformance::ConformanceCase>{ck::SamplePixel{"go", 0.5, 0.5, "ff0000"},
                                                                      ck::Tap{"go"}});
    case Kind::FailsWithText: return std::make_unique<FailsWith>(p.text);
    case Kind::Faults: throw std::runtime_error(p.text);
    case Kind::Pauses: return host(ck::Pause{p.pause});
    case Kind::NeverEnds: return std::make_unique<Pending>();
    case Kind::KeepsTapping:
      return std::make_unique<Sequence>(
          host, std::vector<orv_script::conformance::ConformanceCase>{ck::Pause{0.1}, ck::Tap{"go"}}, true);
    case Kind::ChecksQuiet: return std::make_unique<ChecksQuiet>(host);
    case Kind::LacksProbe:
    case Kind::LacksCap: return std::make_unique<Pending>();
  }
  return nullptr;
}

template <std::size_t I>
core::TestCase make_planned() {
  const Planned& p = world->plan[I];
  core::TestCase test;
  test.headless = p.headless;
  test.shots = p.shots;
  test.proves = p.proves;
  test.timeout_secs = p.timeout_secs;
  if (p.kind == Kind::LacksProbe) test.needs = {{"probe-x", [] { return core::kUnsupported; }}};
  if (p.kind == Kind::LacksCap) test.required_caps = {world->missing_cap};
  test.body = [p](const TestHost& host) { return body_of(p, host); };
  return test;
}
constexpr std::size_t kMaxTests = 8;
template <std::size_t... I>
constexpr std::array<core::TestCase (*)(), kMaxTests> factories(std::index_sequence<I...>) {
  return {&make_planned<I>...};
}
constexpr auto kFactories = factories(std::make_index_sequence<kMaxTests>{});

// A name pattern matches as a shell glob of '*' alone would.
bool glob(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip)
      if (glob(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  return !name.empty() && name[0] == pattern[0] && glob(pattern.substr(1), name.substr(1));
}

// Seconds as the time-out message writes them.
std::string seconds(double secs) {
  std::string text = fmt::format("{}", secs);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

struct Expected {
  std::string name, kind, verdict;
  std::optional<std::string> message, reason;
  std::vector<std::string> proves, shots;
  bool ran = false;  // ms may be above 0
};

// A long pause outlasts every limit, and nothing in a run waits longer.
constexpr std::chrono::seconds kLongPause{1000};

const std::array<std::string, 12> kNames{"alpha",  "alpha_two", "beta",      "b",          "ab",
                                         "abc",    "nav-back",  "Nav",       "quote\"d",   "back\\slash",
                                         "caf\u00e9", "tab\tin"};
const std::string kNoHost = "the app shows no test host: root its test build in `orv::test_host(..)` (docs/testing.md)";

class ConformanceRunModel {
 public:
  explicit ConformanceRunModel(std::uint64_t seed) : seed_(seed), random_(seed), with_host_(seed % 3 != 0) {}

  void run() {
    PiecePipeline pipeline;
    World w;
    world = &w;
    w.clicks = orv_reactive::Signal<int>::create(0);
    orv_pieces::containers::StackPiece form;
    form.items.push_back(AnyPiece(
        dress(ButtonPiece(TextSource("Go")).on_click([c = w.clicks] { c.set(c.get_untracked() + 1); })).id("go")));
    form.items.push_back(AnyPiece(dress(LabelPiece(TextSource::computed([c = w.clicks] {
                                          return fmt::format("{}", c.get());
                                        }))).id("count")));
    pipeline.build(std::move(form));
    pipeline.pass_time();
    if (with_host_) core::set_test_host([] {});
    bool have_missing = false;
    for (std::size_t i = 0; i < orv_script_protocol::kCapCount && !have_missing; ++i)
      if (orv_core::shell::backend_capability(orv_core::Cap(i)) == orv_core::Support::Unsupported) {
        w.missing_cap = orv_core::Cap(i);
        have_missing = true;
      }

    plan(have_missing);
    for (std::size_t i = 0; i < w.plan.size(); ++i) core::register_runtime_test({w.plan[i].path, kFactories[i]});
    check_catalogue();
    const std::vector<Expected> expected = model();

    const auto answer = [&] { return orv_script::conformance::run_tests_step(filter_, policy_, case_timeout_); };
    orv_script::StepOutcome outcome = answer();
    EXPECT_EQ(outcome.error, "tests running") << described_;
    // Virtual time: every limit here is at most 30 s.
    for (int tick = 0; tick < 3000 && !outcome.ok && outcome.retryable; ++tick) {
      orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(100));
      pipeline.settle();
      outcome = answer();
    }
    ASSERT_TRUE(outcome.ok) << outcome.error.value_or("") << "\n" << described_;
    const int clicks_at_end = w.clicks.get_untracked();
    pipeline.pass_time();
    pipeline.pass_time();
    // A limit that outlived its test and a pause cut off by its limit are
    // still armed when the run is done. An application's loop runs them in
    // their time; the shim closed under them here could only drop them
    // unrun, their data lost: their time passes first.
    orv_ui::test_control::advance_clock(shim::loop(), kLongPause);
    pipeline.settle();
    EXPECT_EQ(w.clicks.get_untracked(), clicks_at_end) << "a cut-off test went on tapping\n" << described_;
    if (!keeps_tapping_) { EXPECT_EQ(clicks_at_end, clicks_) << described_; }
    check_report(*outcome.data, expected);
    orv_core::shell::shutdown_tasks();
    world = nullptr;
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  std::string hostile_text() {
    switch (pick(6)) {
      case 0: return "no luck";
      case 1: return "a \"quoted\" \\ back\tslash\nline";
      case 2: return std::string("ctl \x01\x1f\x7f end");
      case 3: return std::string(5000, 'x') + "\u2192";
      case 4: return "caf\xe9 \xff\xfe";  // Latin-1, not UTF-8
      default: return "";
    }
  }

  void plan(bool have_missing) {
    const std::size_t count = pick(kMaxTests + 1);
    for (std::size_t i = 0; i < count; ++i) {
      Planned p;
      // Half share a name with another test now and then; half are unique.
      p.path = fmt::format("model{}::{}{}", i, kNames[pick(kNames.size())], pick(2) ? fmt::format("_{}", i) : "");
      p.kind = Kind(pick(kKinds));
      if (p.kind == Kind::LacksCap && !have_missing) p.kind = Kind::LacksProbe;
      p.headless = pick(2) == 0;
      if (!p.headless) p.shots = std::vector<std::vector<std::string>>{{}, {"page"}, {"page", "again"}}[pick(3)];
      if (pick(3) == 0) p.proves = {"taps", "kind:orv.button"};
      if (pick(2) == 0) p.timeout_secs = std::array<double, 3>{0.75, 1.5, 2.5}[pick(3)];
      // A pause shorter than its limit is shorter than every limit, and one
      // that outlasts its limit outlasts every limit: delayed calls fall due
      // by the real clock while the loop here runs virtual time, so one call
      // may run another's timers with its own, and a pause run early would
      // win over the limit it was to miss.
      p.pause = std::array<double, 3>{0.3, 0.6, double(kLongPause.count())}[pick(3)];
      p.text = hostile_text();
      world->plan.push_back(std::move(p));
    }
    // Filters from the names in play and beyond them.
    const std::array<std::vector<std::string>, 11> filters{{{},
                                                            {"*"},
                                                            {"alpha"},
                                                            {"a*"},
                                                            {"*b"},
                                                            {"a*b*c"},
                                                            {"ab*b"},
                                                            {"Nav*", "*slash"},
                                                            {"nothing"},
                                                            {"**", "b"},
                                                            {"caf\u00e9", "*\"*", "\xff*"}}};
    filter_ = filters[pick(filters.size())];
    policy_ = ScreenshotPolicy(pick(3));
    const std::array<std::optional<double>, 5> limits{std::nullopt, 0.0, -1.0, 1.0, 2.0};
    case_timeout_ = limits[pick(limits.size())];
    described_ = fmt::format("seed {}, host {}, policy {}, case limit {}, filter [{}]:", seed_, with_host_,
                             int(policy_), case_timeout_ ? seconds(*case_timeout_) : "none", fmt::join(filter_, "|"));
    for (const Planned& p : world->plan)
      described_ += fmt::format("\n  {} kind {} headless {} shots [{}] limit {} pause {}", p.path, int(p.kind),
                                p.headless, fmt::join(p.shots, ","), p.timeout_secs ? seconds(*p.timeout_secs) : "none",
                                p.pause);
  }

  static std::string name_of(const Planned& p) {
    std::string name = p.path.substr(p.path.rfind("::") + 2);
    std::ranges::replace(name, '_', '-');
    return name;
  }

  std::optional<double> limit_of(const Planned& p) const {
    if (case_timeout_ && *case_timeout_ <= 0) return std::nullopt;
    if (p.timeout_secs) return p.timeout_secs;
    if (case_timeout_) return case_timeout_;
    return 30.0;
  }

  std::vector<Expected> model() {
    std::vector<const Planned*> order;
    for (const Planned& p : world->plan) order.push_back(&p);
    std::ranges::stable_sort(order, {}, [](const Planned* p) { return name_of(*p); });
    std::vector<const Planned*> selected;
    for (const Planned* p : order)
      if (filter_.empty() || std::ranges::any_of(filter_, [&](const std::string& f) { return glob(f, name_of(*p)); }))
        selected.push_back(p);
    // With no limit at all a test that never ends holds the run for good.
    if (case_timeout_ && *case_timeout_ <= 0)
      for (const Planned* p : selected)
        if (p->kind == Kind::NeverEnds || p->kind == Kind::KeepsTapping || (p->kind == Kind::Pauses && p->pause > 30))
          case_timeout_ = std::nullopt;

    std::vector<Expected> out;
    for (const Planned* p : selected) {
      Expected e{.name = name_of(*p), .kind = p->headless ? "headless" : "gui", .verdict = "pass", .proves = p->proves};
      const auto twins = std::ranges::count_if(selected, [&](const Planned* q) { return name_of(*q) == e.name; });
      if (twins > 1) {
        e.verdict = "fail";
        e.message = fmt::format("two #[orv::test] functions are named {}; rename one", e.name);
        out.push_back(std::move(e));
        continue;
      }
      if (p->kind == Kind::LacksProbe || p->kind == Kind::LacksCap) {
        e.verdict = "skip";
        e.reason = p->kind == Kind::LacksProbe
                       ? "probe-x is Unsupported on this toolkit"
                       : fmt::format("Cap::{} is Unsupported on this toolkit",
                                     *orv_script_protocol::cap_display_name(std::uint8_t(world->missing_cap)));
        out.push_back(std::move(e));
        continue;
      }
      e.ran = true;
      std::vector<std::string> shots;
      std::optional<std::string> failure;
      if (!p->headless && !with_host_) {
        failure = kNoHost;
      } else {
        if (!p->headless) shots = p->shots;
        const std::optional<double> limit = limit_of(*p);
        const auto timed_out = [&] { return fmt::format("timed out after {} s", seconds(*limit)); };
        std::string valid = p->text;
        orv::utf8::make_valid(valid);
        switch (p->kind) {
          case Kind::Passes: ++clicks_; break;
          case Kind::FailsACase: failure = "sample_pixel go: sample_pixel: \"ff0000\" is not #rrggbb"; break;
          case Kind::FailsWithText: failure = valid; break;
          case Kind::Faults: failure = "panicked: " + valid; break;
          case Kind::Pauses:
            if (limit && *limit < p->pause) failure = timed_out();
            break;
          case Kind::KeepsTapping: keeps_tapping_ = true; [[fallthrough]];
          case Kind::NeverEnds: failure = timed_out(); break;
          default: break;
        }
      }
      if (failure) {
        e.verdict = "fail";
        e.message = failure;
        if (policy_ != ScreenshotPolicy::Never) shots.push_back("failed");
      }
      if (policy_ == ScreenshotPolicy::Always || (policy_ == ScreenshotPolicy::OnFailure && failure)) e.shots = shots;
      out.push_back(std::move(e));
    }
    return out;
  }

  void check_catalogue() {
    const auto listed = orv_script::conformance::list_conformance_tests();
    ASSERT_TRUE(listed.has_value()) << listed.error();
    std::vector<const Planned*> order;
    for (const Planned& p : world->plan) order.push_back(&p);
    std::ranges::stable_sort(order, {}, [](const Planned* p) { return name_of(*p); });
    const orv_json::Array& entries = *listed->as_array();
    ASSERT_EQ(entries.size(), order.size()) << described_;
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(*entries[i].find("name")->as_string(), name_of(*order[i])) << i << "\n" << described_;
      EXPECT_EQ(*entries[i].find("kind")->as_string(), order[i]->headless ? "headless" : "gui");
      EXPECT_EQ(entries[i].find("requires")->as_array()->size(), order[i]->kind == Kind::LacksCap ? 1u : 0u);
    }
  }

  static std::vector<std::string> texts(const orv_json::Value* value) {
    std::vector<std::string> out;
    if (value)
      for (const orv_json::Value& item : *value->as_array()) out.emplace_back(std::string_view(*item.as_string()));
    return out;
  }

  void check_report(const orv_json::Value& report, const std::vector<Expected>& expected) {
    std::string written;
    ASSERT_TRUE(orv_json::write(report, written)) << "the report cannot be written\n" << described_;
    const auto read = orv_json::parse(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, report) << "the report reads back as written";
    EXPECT_EQ(report.find("caps")->as_object()->size(), orv_script_protocol::kCapCount);
    const orv_json::Array& tests = *report.find("tests")->as_array();
    ASSERT_EQ(tests.size(), expected.size()) << described_ << "\n" << written.substr(0, 4000);
    std::vector<std::pair<std::string, std::string>> shots;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Expected& e = expected[i];
      const orv_json::Value& t = tests[i];
      SCOPED_TRACE(fmt::format("record {} ({})", i, e.name));
      std::vector<std::string> keys;
      for (const auto& [key, value] : *t.as_object()) keys.emplace_back(key.view());
      std::vector<std::string> want{"kind", "ms", "name", "proves", "shots", "verdict"};
      if (e.message) want.push_back("message");
      if (e.reason) want.push_back("reason");
      std::ranges::sort(want);
      EXPECT_EQ(keys, want) << described_;
      EXPECT_EQ(*t.find("name")->as_string(), e.name);
      EXPECT_EQ(*t.find("kind")->as_string(), e.kind);
      EXPECT_EQ(*t.find("verdict")->as_string(), e.verdict) << described_;
      if (e.message && t.find("message")) { EXPECT_EQ(*t.find("message")->as_string(), *e.message) << described_; }
      if (e.reason && t.find("reason")) { EXPECT_EQ(*t.find("reason")->as_string(), *e.reason); }
      EXPECT_EQ(texts(t.find("proves")), e.proves);
      EXPECT_EQ(texts(t.find("shots")), e.shots) << described_;
      if (!e.ran) { EXPECT_EQ(t.find("ms")->as_u64(), std::optional<std::uint64_t>(0)); }
      for (const std::string& shot : e.shots) shots.emplace_back(e.name, shot);
    }
    std::vector<std::pair<std::string, std::string>> attached;
    for (const orv_json::Value& s : *report.find("shots")->as_array()) {
      attached.emplace_back(std::string_view(*s.find("test")->as_string()),
                            std::string_view(*s.find("name")->as_string()));
      const auto png = orv_process::base64_decode(std::string_view(*s.find("png_base64")->as_string()));
      EXPECT_TRUE(png && png->size() > 8 && (*png)[1] == 'P' && (*png)[2] == 'N' && (*png)[3] == 'G');
    }
    EXPECT_EQ(attached, shots) << described_;
  }

  std::uint64_t seed_;
  std::mt19937_64 random_;
  bool with_host_;
  std::vector<std::string> filter_;
  ScreenshotPolicy policy_ = ScreenshotPolicy::Never;
  std::optional<double> case_timeout_;
  std::string described_;
  int clicks_ = 0;
  bool keeps_tapping_ = false;
};

TEST(ConformanceRunModel, ReportsWhatAPlainModelOfTheRunSays) {
  for_each_model_seed(300, [](std::uint64_t seed) { ConformanceRunModel(seed).run(); });
}

// Seed 71000001's one test under the default 30 s limit is done within five
// seconds, and seed 84200001 cuts a 1000 s pause off at its limit: each run
// ends with a delayed call still armed, which the sanitizers report as lost
// unless its time passes before the shim closes.
TEST(ConformanceRunModel, TimersThatOutliveTheRunRunOutBeforeTheShimCloses) {
  for (const std::uint64_t seed : {71000001u, 84200001u}) {
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::thread([seed] { ConformanceRunModel(seed).run(); }).join();
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::conformance_run
