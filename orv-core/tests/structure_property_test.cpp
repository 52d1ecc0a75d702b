// The structure property over the FakeBackend, whose views record their
// native parent and children directly.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "orv/core/testing/structure_property.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::tree {
namespace {

using testing::NativeTreeProbe;
using testing::StructureOp;
using testing::StructureProperty;

// Builds a probe that owns the backend while its callbacks look into it through a raw pointer. The
// pointer is taken before the move, and the callbacks are valid only as long as the backend lives.
// They return copies, so a child list stays usable after the tree changes.
NativeTreeProbe fake_backend_probe() {
  auto backend = std::make_unique<orv::testing::FakeBackend>();
  orv::testing::FakeBackend* fake = backend.get();
  NativeTreeProbe probe;
  probe.root_view = fake->make_root_view();
  probe.backend = std::move(backend);
  probe.children = [fake](NativeHandle view) { return fake->view(view).children; };
  probe.parent = [fake](NativeHandle view) { return fake->view(view).parent; };
  probe.disposed = [fake](NativeHandle view) { return fake->view(view).disposed; };
  return probe;
}

// Each generated case gets a new probe and so an empty backend. The flag passed to run is the only
// difference between the two properties.
RC_GTEST_PROP(StructureProperty, NativeTreeFollowsNodeOrder, (const std::vector<StructureOp>& ops)) {
  StructureProperty(fake_backend_probe()).run(ops, false);
}

RC_GTEST_PROP(StructureProperty, NativeParentsFollowNodesAcrossReorders, (const std::vector<StructureOp>& ops)) {
  StructureProperty(fake_backend_probe()).run(ops, true);
}

}  // namespace
}  // namespace orv_core::tree
