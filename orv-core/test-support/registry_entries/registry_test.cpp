// The registries see entries of a library nothing here refers to.

#include <gtest/gtest.h>

#include <thread>

#include "orv/core/conformance/conformance.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/logger/logger.hpp"
#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/fake_start.hpp"

namespace {

// Three registrations become two declarations, in an order that is not that of registration.
TEST(Registries, DeclarationsFromAnUnreferencedLibraryAreMerged) {
  const auto& catalog = orv_core::element_id::element_id_declarations();
  // The error is evaluated only if the check fails, when there is one to read.
  ASSERT_TRUE(catalog.has_value()) << catalog.error();
  // An ASSERT, as the lines below index into the catalog.
  ASSERT_EQ(catalog->size(), 2u);
  EXPECT_EQ((*catalog)[0].family, "probe::search");  // declared twice, merged
  EXPECT_EQ((*catalog)[1].family, "probe_row");
  EXPECT_TRUE((*catalog)[1].keyed);
}

// The message gives the short name both entries share, not their full paths.
TEST(Registries, RepeatedTestNameIsReportedWithItsText) {
  EXPECT_EQ(orv_core::conformance::check_duplicate_test_names(),
            "duplicate conformance test name saves-a-trip; rename one before running");
}

TEST(Registries, RegisteredTestsAreListedByName) {
  // ASSERT_EQ inside the lambda returns from the lambda only; the failure is still recorded and
  // the thread joined.
  std::thread([] {
    const auto cases = orv_core::conformance::conformance_test_names();
    // The repeated name stays in the list: three entries, two of them "saves-a-trip".
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].name, "opens-settings");
    // Both entries of this name use the same function, so the shots below are the same whichever
    // comes first.
    EXPECT_EQ(cases[1].name, "saves-a-trip");
    EXPECT_EQ(cases[1].shots, std::vector<std::string>{"saved"});
  }).join();
}

TEST(Registries, LauncherShortcutsFromAnUnreferencedLibrary) {
  const auto shortcuts = orv_core::shortcuts::launcher_shortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].id, "trips/new");
}

// Goes through a whole run_app() with a fake backend, which keeps the renderers it was started
// with.
TEST(Registries, TheBackendStartGetsTheRenderersWithTheLaterOfTwoForAKind) {
  std::thread([] {
    orv::testing::ScopedEnv env;
    env.set("ORV_LOG", "off");
    orv_core::logger::log_init();  // installs the process logger once; the capture goes over it
    orv::testing::LogCapture log;
    orv::testing::FakeStart backend;
    orv_spec::AppConfig config = orv_spec::app_config_default();
    orv_core::shell::run_app(std::move(config), backend, [](orv_core::tree::NodeId) {});
    const orv_spec::RendererMap& renderers = backend.renderers_seen;
    // Three registrations for two kinds.
    ASSERT_EQ(renderers.size(), 2u);
    // 2 is the flag of second_stepper(); 1 would mean that the earlier registration had been kept.
    EXPECT_EQ(renderers.at("orv.piece.probe_stepper").flags, 2u);
    EXPECT_TRUE(renderers.contains("orv.piece.probe_datepicker"));
    // Compares the full list of messages, so a warning given twice, or one about the date picker,
    // fails as well.
    EXPECT_EQ(log.messages("orv_spec"),
              std::vector<std::string>{
                  R"(duplicate renderer for piece kind "orv.piece.probe_stepper" — later registration wins)"});
  }).join();
}

}  // namespace
