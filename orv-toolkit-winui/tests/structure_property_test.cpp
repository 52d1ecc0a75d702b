// The element tree's structure property over this backend on the recording
// shim: the native tree is what the shim was told, replayed from its log of
// added, removed and reparented children and destroyed elements.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "orv/core/testing/structure_property.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::NativeHandle;
using orv_core::testing::NativeTreeProbe;
using orv_core::testing::StructureOp;
using orv_core::testing::StructureProperty;

// The native tree as the shim's calls built it, read from the new calls
// each time it is asked.
class ReplayedTree {
 public:
  explicit ReplayedTree(const orv::testing::FakeShim& shim) : shim_(shim) {}

  std::vector<NativeHandle> children(NativeHandle view) {
    catch_up();
    std::vector<NativeHandle> out;
    for (ElementHandle* child : children_[element_of(view)]) out.push_back(handle_of(child));
    return out;
  }
  std::optional<NativeHandle> parent(NativeHandle view) {
    catch_up();
    const auto it = parents_.find(element_of(view));
    if (it == parents_.end()) return std::nullopt;
    return handle_of(it->second);
  }
  bool disposed(NativeHandle view) {
    catch_up();
    return destroyed_.contains(element_of(view));
  }

 private:
  void unlink(ElementHandle* child) {
    const auto it = parents_.find(child);
    if (it == parents_.end()) return;
    std::erase(children_[it->second], child);
    parents_.erase(it);
  }
  void link(ElementHandle* parent, ElementHandle* child) {
    unlink(child);
    children_[parent].push_back(child);
    parents_[child] = parent;
  }

  void catch_up() {
    const std::vector<orv::testing::FakeCall> calls = shim_.calls();
    for (; seen_ < calls.size(); ++seen_) {
      const orv::testing::FakeCall& call = calls[seen_];
      if (call.entry == "orv_xaml_add_child" || call.entry == "orv_xaml_reparent") {
        link(call.pointer<ElementHandle>(0), call.pointer<ElementHandle>(1));
      } else if (call.entry == "orv_xaml_remove_child") {
        ElementHandle* child = call.pointer<ElementHandle>(1);
        const auto it = parents_.find(child);
        if (it != parents_.end() && it->second == call.pointer<ElementHandle>(0)) unlink(child);
      } else if (call.entry == "orv_xaml_destroy_element") {
        ElementHandle* element = call.pointer<ElementHandle>(0);
        unlink(element);
        for (ElementHandle* child : children_[element]) parents_.erase(child);
        children_.erase(element);
        destroyed_.insert(element);
      }
    }
  }

  const orv::testing::FakeShim& shim_;
  std::size_t seen_ = 0;
  std::map<ElementHandle*, std::vector<ElementHandle*>> children_;
  std::map<ElementHandle*, ElementHandle*> parents_;
  std::set<ElementHandle*> destroyed_;
};

void run_on_fake_shim(const std::vector<StructureOp>& ops, bool with_set_children) {
  orv::testing::LogCapture quiet;
  orv::testing::FakeShim shim;
  auto replayed = std::make_shared<ReplayedTree>(shim);
  NativeTreeProbe probe;
  probe.root_view = handle_of(orv_xaml_container_new());
  probe.backend = std::make_unique<WinuiBackend>(orv_spec::RendererMap{});
  probe.children = [replayed](NativeHandle view) { return replayed->children(view); };
  probe.parent = [replayed](NativeHandle view) { return replayed->parent(view); };
  probe.disposed = [replayed](NativeHandle view) { return replayed->disposed(view); };
  StructureProperty(std::move(probe)).run(ops, with_set_children);
  // The tree leaves its views to the platform; this thread's registries
  // must not carry them into the next case, whose handles may reuse them.
  WinuiBackend cleaner{{}};
  for (ElementHandle* element : shim.live_handles()) cleaner.forget_view(element);
}

RC_GTEST_PROP(WinuiStructureProperty, NativeTreeFollowsNodeOrder, (const std::vector<StructureOp>& ops)) {
  run_on_fake_shim(ops, false);
}

RC_GTEST_PROP(WinuiStructureProperty, NativeParentsFollowNodesAcrossReorders, (const std::vector<StructureOp>& ops)) {
  run_on_fake_shim(ops, true);
}

}  // namespace
}  // namespace orv_toolkit_winui
