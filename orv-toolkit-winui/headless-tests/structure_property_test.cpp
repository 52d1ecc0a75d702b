// The element tree's structure property over this backend on the real shim:
// the native tree is the shim's own element tree, read through the handles
// the backend made, so what the property checks is what a window would show.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <map>
#include <set>

#include "headless_fixture.hpp"
#include "orv/core/testing/structure_property.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::NativeHandle;
using orv_core::testing::NativeTreeProbe;
using orv_core::testing::StructureOp;
using orv_core::testing::StructureProperty;

// The views the tree asked for and the ones it let go. A handle's record is
// freed with it, so elements are known by their own address, held here so
// that no later element can take a released one's address.
struct KnownViews {
  struct View {
    orv_ui::Ref<orv_ui::Element> element;
    NativeHandle handle;
  };
  std::map<const orv_ui::Element*, View> by_element;
  std::set<NativeHandle> disposed;
  std::vector<View> retired;  // views whose handle a later view took over

  // A new view may reuse the address of a released handle's record.
  void note(NativeHandle handle) {
    disposed.erase(handle);
    std::erase_if(by_element, [&](auto& entry) {
      if (entry.second.handle != handle) return false;
      retired.push_back(std::move(entry.second));
      return true;
    });
    orv_ui::Element* element = shim::element_of(element_of(handle));
    if (element != nullptr) by_element[element] = {orv_ui::Ref<orv_ui::Element>(element), handle};
  }
  std::optional<NativeHandle> handle_of_element(const orv_ui::Element* element) const {
    const auto it = by_element.find(element);
    if (it == by_element.end()) return std::nullopt;
    return it->second.handle;
  }
  const orv_ui::Element* element_of_view(NativeHandle view) const {
    for (const auto& [element, known] : by_element)
      if (known.handle == view) return element;
    return nullptr;
  }
};

// The backend as the tree uses it, telling the probe which views it made
// and which it disposed.
class ObservedBackend final : public WinuiBackend {
 public:
  explicit ObservedBackend(std::shared_ptr<KnownViews> known) : WinuiBackend({}), known_(std::move(known)) {}
  NativeHandle create_view(std::string_view kind, const orv_core::AnyValue& props, std::uint64_t context) override {
    const NativeHandle view = WinuiBackend::create_view(kind, props, context);
    known_->note(view);
    return view;
  }
  void dispose_view(NativeHandle view) override {
    known_->disposed.insert(view);
    WinuiBackend::dispose_view(view);
  }

 private:
  std::shared_ptr<KnownViews> known_;
};

void run_on_real_shim(const std::vector<StructureOp>& ops, bool with_set_children) {
  orv::testing::LogCapture quiet;
  fresh_shim();
  auto known = std::make_shared<KnownViews>();
  NativeTreeProbe probe;
  probe.root_view = handle_of(orv_xaml_container_new());
  known->note(probe.root_view);
  probe.backend = std::make_unique<ObservedBackend>(known);
  // Children the backend did not make (a control's own parts) are its
  // insides, not views of the tree.
  probe.children = [known](NativeHandle view) {
    std::vector<NativeHandle> out;
    if (const orv_ui::Element* element = known->element_of_view(view))
      for (const orv_ui::Ref<orv_ui::Element>& child : element->children())
        if (const auto handle = known->handle_of_element(child.get())) out.push_back(*handle);
    return out;
  };
  probe.parent = [known](NativeHandle view) -> std::optional<NativeHandle> {
    const orv_ui::Element* element = known->element_of_view(view);
    if (element == nullptr || element->parent() == nullptr) return std::nullopt;
    return known->handle_of_element(element->parent()).value_or(0);
  };
  probe.disposed = [known](NativeHandle view) { return known->disposed.contains(view); };
  // The shim's button is a content control with one child, as the
  // platform's is; its containers hold the many children the property adds.
  probe.native_kind = "orv.container";
  probe.native_props = [] { return orv_core::AnyValue::of(orv_core::tree::ContainerProps{}); };
  {
    StructureProperty property(std::move(probe));
    property.run(ops, with_set_children);
  }
  // The tree leaves its last views to the platform; forgetting them here
  // keeps this thread's registries from carrying them into the next case.
  WinuiBackend cleaner{{}};
  for (const auto& [element, view] : known->by_element)
    if (!known->disposed.contains(view.handle)) cleaner.forget_view(element_of(view.handle));
  known->by_element.clear();
  known->retired.clear();
  close_shim();
}

RC_GTEST_PROP(WinuiRealShimStructure, NativeTreeFollowsNodeOrder, (const std::vector<StructureOp>& ops)) {
  run_on_real_shim(ops, false);
}

RC_GTEST_PROP(WinuiRealShimStructure, NativeParentsFollowNodesAcrossReorders, (const std::vector<StructureOp>& ops)) {
  run_on_real_shim(ops, true);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
