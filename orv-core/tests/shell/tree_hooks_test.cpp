// What the shell gives the tree and its layout pass when it installs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

struct SizeRecorder final : tree::NodeHandler {
  explicit SizeRecorder(std::vector<tree::SizeReport>& seen) : seen(seen) {}
  void handle(const NativeEvent& event) override {
    if (event.kind != tree::event_kind::resized) return;
    if (const auto* size = event.payload_as<tree::SizeReport>()) seen.push_back(*size);
  }
  std::vector<tree::SizeReport>& seen;
};

TEST(TreeHooks, ACanvasHearsItsNewSizeFromTheLayoutPass) {
  on_fresh_thread([] {
    InstalledTree installed;
    installed.fake->native_sizes["orv.canvas"] = {300, 200};
    const NodeId canvas = installed.add("orv.canvas");
    std::vector<tree::SizeReport> seen;
    backend_call([&](tree::NodeOps& t) { t.add_handler(canvas, std::make_shared<SizeRecorder>(seen)); });

    tree_layout_now();
    ASSERT_EQ(seen.size(), 1u) << "the first placement gives the canvas its size";
    EXPECT_EQ(seen[0].width, 300);
    EXPECT_EQ(seen[0].height, 200);

    tree_layout_now();
    EXPECT_EQ(seen.size(), 1u) << "an unchanged frame says nothing";
    installed.fake->native_sizes["orv.canvas"] = {320, 200};
    backend_call([&](tree::NodeOps& t) {
      t.invalidate_layout(canvas);
      t.layout_if_dirty();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].width, 320);
  });
}

}  // namespace
}  // namespace orv_core::shell
