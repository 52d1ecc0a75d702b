/*
 * Follows the locale signal from a write to its two effects: the language handed to the shim, and
 * a fresh layout of the installed tree. A leaf that counts its measurements makes the second one
 * visible. Each write must be followed by a drain of the runtime before its effects are checked,
 * and the body runs on a thread of its own so that no signal or tree carries over.
 */
#include "orv/toolkit_winui/ui_language.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/fake_shim.hpp"

namespace orv_toolkit_winui {
namespace {

namespace layout = orv_core::layout;

// A leaf that counts how often it is measured: each count is a layout of the
// views after the sizes were thrown away.
class CountingLeaf final : public layout::NodeLayout {
 public:
  explicit CountingLeaf(std::shared_ptr<int> measures) : measures_(std::move(measures)) {}
  layout::Size measure(layout::LayoutCx&, std::span<const layout::NodeId>, layout::Proposal) const override {
    // measure is const, so the count lives behind a pointer. The test holds the same pointer and
    // can read it after the tree has taken the leaf.
    ++*measures_;
    return {40, 20};
  }
  void place(layout::LayoutCx&, std::span<const layout::NodeId>, layout::Rect) const override {}

 private:
  std::shared_ptr<int> measures_;
};

// The locale signal, the runtime and the tree slot are the thread's own.
template <class F>
void on_fresh_thread(F body) {
  // Joining at once keeps the call synchronous, so the checks in the body finish before the test
  // returns.
  std::thread(body).join();
}

TEST(UiLanguage, OnlyAWriteThatChangesTheLocaleReachesTheControlsAndLaysViewsOut) {
  on_fresh_thread([] {
    orv::testing::FakeShim shim;
    auto measures = std::make_shared<int>(0);
    {
      auto backend = std::make_unique<orv::testing::FakeBackend>();
      const orv_core::NativeHandle root_view = backend->make_root_view();
      auto tree = std::make_unique<orv_core::tree::Tree>(std::move(backend), root_view, 800, 600);
      const orv_core::tree::NodeId leaf =
          tree->create_node("orv.container", {}, std::make_shared<CountingLeaf>(measures), {}, false, false,
                            orv_reactive::Scope::root());
      tree->append_child(tree->main_root(), leaf);
      orv_core::shell::install_tree(std::move(tree));
    }
    const auto locale = orv_localization::current_locale_signal();
    // Set before following starts: the current locale is applied by follow_ui_language itself,
    // with no drain in between.
    locale.set("pt-PT");
    const orv_reactive::Scope following = follow_ui_language();
    EXPECT_EQ(shim.log("orv_xaml_set_language"), (std::vector<std::string>{"orv_xaml_set_language(\"pt-PT\")"}));
    // Only growth from here on matters, since the number of measurements in a first layout is not
    // fixed.
    const int first = *measures;
    EXPECT_GE(first, 1);

    locale.set("pt-PT");
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(shim.count("orv_xaml_set_language"), 1u) << "the same locale again";
    EXPECT_EQ(*measures, first) << "no view laid out again";

    locale.set("ar");
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(shim.last("orv_xaml_set_language").text(0), "ar");
    EXPECT_GT(*measures, first) << "a new language lays every view out again";

    // Following stops before the tree is taken out, and both happen while the shim and the
    // thread's runtime still exist.
    following.dispose();
    orv_core::shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
  });
}

}  // namespace
}  // namespace orv_toolkit_winui
