// The harness's own conformance tests, for driving `tests` and `run_tests`
// from outside: a gui test that passes after two page shots, one whose body
// never ends under a 2.5 s limit, and one that needs a capability this
// harness's backend reports unsupported.

#include "conformance_tests.hpp"

#include "orv/core/conformance/conformance.hpp"
#include "orv/script/conformance/test_host.hpp"

namespace orv_script::harness {
namespace {

namespace core = orv_core::conformance;
namespace ck = orv_script::conformance::ck;

constexpr orv_core::Cap kMissingCap = orv_core::Cap::Lottie;

class NeverEnds final : public core::TestFuture {
 public:
  orv_async::Poll<core::TestOutcome> poll(const orv_async::Waker&) override { return orv_async::pending; }
};

core::TestCase shows_the_greeting() {
  core::TestCase test;
  test.shots = {"first", "second"};
  test.proves = {"greeting"};
  test.body = [](const core::TestHost& host) { return host(ck::AssertVisible{"greeting"}); };
  return test;
}

core::TestCase never_ends() {
  core::TestCase test;
  test.headless = true;
  test.timeout_secs = 2.5;
  test.body = [](const core::TestHost&) -> core::BoxedTestFuture { return std::make_unique<NeverEnds>(); };
  return test;
}

core::TestCase needs_lottie() {
  core::TestCase test;
  test.required_caps = {orv_core::Cap::Snapshot, kMissingCap};
  test.body = [](const core::TestHost&) -> core::BoxedTestFuture { return std::make_unique<NeverEnds>(); };
  return test;
}

}  // namespace

void prepare_conformance_tests(orv::testing::FakeBackend& backend) {
  backend.set_capability(kMissingCap, orv_core::Support::Unsupported);
  // The screen is always on show; a test page needs nothing more.
  core::set_test_host([] {});
}

}  // namespace orv_script::harness

ORV_REGISTER(orv_core::conformance::TESTS,
             orv_core::conformance::TestEntry{"harness::shows_the_greeting",
                                              &orv_script::harness::shows_the_greeting});
ORV_REGISTER(orv_core::conformance::TESTS,
             orv_core::conformance::TestEntry{"harness::never_ends", &orv_script::harness::never_ends});
ORV_REGISTER(orv_core::conformance::TESTS,
             orv_core::conformance::TestEntry{"harness::needs_lottie", &orv_script::harness::needs_lottie});
