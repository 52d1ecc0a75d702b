/*
 * Checks how renderers are collected into a map by piece kind, how a kind without a renderer is
 * reported, and how idle probes and view-release observers are called. The registry tests pass
 * small factory functions and read the winner from its flags. The missing kinds, probes and
 * observers outlive a single call, so those tests run in a fresh process, where they can count on
 * starting with none.
 */
#include "orv/spec/renderer.hpp"
#include "orv/spec/renderer_fallback.hpp"

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/fresh_process.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_spec {
namespace {

using orv::testing::CapturedLine;
using orv::testing::LogCapture;

// The flags serve as a mark here: two renderers of one kind differ only in them, so a lookup shows
// which factory supplied the entry.
Renderer renderer_for(std::string_view kind, std::uint64_t flags) {
  Renderer renderer;
  renderer.kind = kind;
  renderer.flags = flags;
  return renderer;
}
Renderer first_stepper() { return renderer_for("orv.piece.stepper", 1); }
Renderer second_stepper() { return renderer_for("orv.piece.stepper", 2); }
Renderer date_picker() { return renderer_for("orv.piece.datepicker", 0); }
// A kind with characters the warning must escape to keep it whole.
constexpr std::string_view kKindNeedingEscapes = "orv.piece.\"odd\\kind\"\n";
Renderer first_renderer_needing_escapes() { return renderer_for(kKindNeedingEscapes, 1); }
Renderer second_renderer_needing_escapes() { return renderer_for(kKindNeedingEscapes, 2); }

// In the first case three entries hold two kinds, so the map has size 2 and the stepper carries
// flags 2, from the later entry. The whole log is compared, so exactly one warning may appear. In
// the second case the raw string shows the quote, backslash and line feed of the kind as escapes,
// which keeps the warning on one line.
TEST(RendererRegistry, LaterEntryForAKindWinsWithAWarningNamingItInQuotes) {
  struct Case {
    std::vector<RendererEntry> entries;
    std::string_view kind;
    std::size_t size;
    std::string warning;
  };
  const Case cases[] = {
      {{&first_stepper, &date_picker, &second_stepper}, "orv.piece.stepper", 2,
       R"(duplicate renderer for piece kind "orv.piece.stepper" — later registration wins)"},
      {{&first_renderer_needing_escapes, &second_renderer_needing_escapes}, kKindNeedingEscapes, 1,
       R"(duplicate renderer for piece kind "orv.piece.\"odd\\kind\"\n" — later registration wins)"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const RendererMap map = renderer_registry_build(c.entries);
    EXPECT_EQ(map.size(), c.size);
    EXPECT_EQ(map.at(c.kind).flags, 2u);
    EXPECT_EQ(log.lines(), (std::vector<CapturedLine>{{orv::log::warn, "orv_spec", c.warning}}));
  }
}

ORV_REGISTER(RENDERERS, &date_picker);

TEST(RendererRegistry, CollectsRegisteredEntries) {
  // The overload without arguments reads the entries registered through the macro. Only presence
  // is checked, so further registrations in the same binary do not disturb the test.
  EXPECT_TRUE(renderer_registry_build().contains("orv.piece.datepicker"));
}

// A logger that keeps nothing below errors.
class ErrorsOnly : public orv::log::Logger {
 public:
  // More severe levels compare lower, so a warning is above the limit and is refused.
  bool enabled(orv::log::Level level, std::string_view) const override { return level <= orv::log::error; }
  void write(const orv::log::Record&) override { ++written; }
  int written = 0;
};

// The missing-kind set lives for the whole process, so the check runs in a
// process of its own.
TEST(MissingRenderers, EachKindIsReportedOnceAndListedInByteOrder) {
  orv::testing::in_fresh_process([&] {
    EXPECT_TRUE(missing_renderer_kinds().empty());
    {
      LogCapture log;
      note_missing_renderer("orv.text_area", "xaml");
      note_missing_renderer("orv.text_area", "xaml");
      // Noting a kind from another thread must reach the same set and the same log. The join comes
      // before the log is read, which also fixes the order of the two messages.
      std::thread([] { note_missing_renderer("orv.picker", "xaml"); }).join();
      EXPECT_EQ(log.messages("orv_spec::placeholder"),
                (std::vector<std::string>{
                    "no renderer for piece kind \"orv.text_area\" on xaml — is the piece's xaml feature enabled? "
                    "(rendering a placeholder)",
                    "no renderer for piece kind \"orv.picker\" on xaml — is the piece's xaml feature enabled? "
                    "(rendering a placeholder)"}));
    }
    // The capture above has ended with its block, so this logger does not overlap it. It refuses
    // the messages, yet the kinds must still be recorded: reporting and remembering are separate.
    auto quiet = std::make_shared<ErrorsOnly>();
    auto previous = orv::log::set_logger(quiet);
    note_missing_renderer("orv.piece.colorpicker", "xaml");
    // A kind built at run time, as a custom piece may make one, is kept after
    // its text went.
    note_missing_renderer(std::string("orv.piece.") + std::string(40, 'x'), "xaml");
    orv::log::set_logger(previous);
    EXPECT_EQ(quiet->written, 0);
    // The order is by bytes and not by first report: "orv.picker" precedes "orv.piece." because c
    // sorts before e at the first difference, and "orv.text_area", noted first, comes last.
    EXPECT_EQ(missing_renderer_kinds(), (std::vector<std::string>{"orv.picker", "orv.piece.colorpicker",
                                                                 "orv.piece." + std::string(40, 'x'), "orv.text_area"}));
  });
}

TEST(Placeholder, LabelIsTheKindInAngleBrackets) {
  // The brackets are U+27E8 and U+27E9, not the ASCII less-than and greater-than signs.
  EXPECT_EQ(placeholder_label("orv.picker"), "\u27E8orv.picker\u27E9");
}

// Probes and observers stay for the life of the process (and these hold the
// test's locals), so each check runs in a process of its own.
TEST(HostIdleProbes, AllIdleUntilAProbeSaysOtherwise) {
  orv::testing::in_fresh_process([&] {
    // With no probe registered there is nothing to say a host is busy, so the answer is true.
    EXPECT_TRUE(all_hosts_idle());
    int asked = 0;
    // The comma expression counts the call and then returns the probe's answer. The second probe
    // answers false, so the third is never asked and the count stays at 2.
    add_host_idle_probe([&] { return ++asked, true; });
    add_host_idle_probe([&] { return ++asked, false; });
    add_host_idle_probe([&] { return ++asked, true; });
    EXPECT_FALSE(all_hosts_idle());
    EXPECT_EQ(asked, 2);  // stops at the first busy host
  });
}

// The first observer registers another one while node 7 is being announced, so the list grows
// during the walk. The new one must not see that call, or "late7" would appear. Node 8 adds no
// further observer, so "late8" appears once, after the older two.
TEST(ViewReleased, ObserversRunInOrderAndLateOnesWaitForTheNextCall) {
  orv::testing::in_fresh_process([&] {
    notify_view_released(1);  // no observers: nothing happens
    std::vector<std::string> calls;
    observe_view_released(std::make_shared<const std::function<void(std::uint64_t)>>([&](std::uint64_t node) {
      calls.push_back("a" + std::to_string(node));
      if (node == 7)
        observe_view_released(std::make_shared<const std::function<void(std::uint64_t)>>(
            [&](std::uint64_t n) { calls.push_back("late" + std::to_string(n)); }));
    }));
    observe_view_released(std::make_shared<const std::function<void(std::uint64_t)>>(
        [&](std::uint64_t node) { calls.push_back("b" + std::to_string(node)); }));
    notify_view_released(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
    // Node 9 is announced on a thread that registered nothing, so no observer runs and the two
    // earlier entries remain alone.
    std::thread([] { notify_view_released(9); }).join();  // other threads have their own list
    EXPECT_EQ(calls.size(), 2u);
    calls.clear();
    notify_view_released(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"a8", "b8", "late8"}));
  });
}

}  // namespace
}  // namespace orv_spec
