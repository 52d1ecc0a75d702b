// Registrations as an application or a piece library makes them. The tests
// see these entries only through the registries.

#include "orv/core/conformance/conformance.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/spec/renderer.hpp"

namespace {

using orv_core::conformance::TestCase;
using orv_core::conformance::TESTS;
using orv_core::element_id::DECLARATIONS;
using orv_core::element_id::DeclarationEntry;
using orv_core::shortcuts::LAUNCHER_SHORTCUTS;
using orv_core::shortcuts::LauncherShortcut;

// The only one of these tests that names a shot; the listing is expected to carry it along.
TestCase saves_a_trip() {
  TestCase test;
  test.shots = {"saved"};
  return test;
}
TestCase opens_settings() { return TestCase{}; }

// `flags` has no meaning here beyond telling two renderers of one kind apart.
orv_spec::Renderer renderer_for(std::string_view kind, std::uint64_t flags) {
  orv_spec::Renderer renderer;
  renderer.kind = kind;
  renderer.flags = flags;
  return renderer;
}
// Two libraries offering the same kind: the later registration wins.
orv_spec::Renderer first_stepper() { return renderer_for("orv.piece.probe_stepper", 1); }
// Differs from first_stepper() only in its flags, so a result of 2 shows which registration won.
orv_spec::Renderer second_stepper() { return renderer_for("orv.piece.probe_stepper", 2); }
orv_spec::Renderer date_picker() { return renderer_for("orv.piece.probe_datepicker", 0); }

}  // namespace

// Registered ahead of "probe::search" but expected after it in the catalog, and the one entry
// expected to be keyed.
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"probe_row", "orv-probe", "1.0.0", "", 0, true});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"probe::search", "orv-probe", "1.0.0", "", 0, false});
// Repeats the entry above exactly, so that the catalog has something to merge: three
// registrations, two families.
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"probe::search", "orv-probe", "1.0.0", "", 0, false});

ORV_REGISTER(TESTS, orv_core::conformance::TestEntry{"probe::suite::saves_a_trip", saves_a_trip});
// Shares its last part with the entry above. Both come out as "saves-a-trip", which the duplicate
// check must report although the full names differ.
ORV_REGISTER(TESTS, orv_core::conformance::TestEntry{"probe::other::saves_a_trip", saves_a_trip});
ORV_REGISTER(TESTS, orv_core::conformance::TestEntry{"probe::opens_settings", opens_settings});

ORV_REGISTER(LAUNCHER_SHORTCUTS, LauncherShortcut{"trips/new", "orv_file"});

ORV_REGISTER(orv_spec::RENDERERS, &first_stepper);
// Placed between the two steppers, so the repeated kind is not registered twice in a row.
ORV_REGISTER(orv_spec::RENDERERS, &date_picker);
ORV_REGISTER(orv_spec::RENDERERS, &second_stepper);
