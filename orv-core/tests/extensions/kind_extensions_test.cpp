/*
 * Checks that a call to a kind extension is taken when the node exists and an extension is
 * registered under both its kind and the called name. Otherwise the call returns false and drops
 * the reply without running it. ReplyProbe hands out replies and records answers and drops, and
 * Echo is an extension that answers at once.
 */
#include "orv/core/extensions/kind_extensions.hpp"

#include <gtest/gtest.h>

#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::extensions {
namespace {

using orv_core::testing::on_fresh_thread;

// Tells whether the reply it was handed is dropped uncalled.
struct ReplyProbe {
  ExtensionReply reply() {
    // All copies of the reply share one tracker, so the drop is counted once, when the last copy
    // is destroyed. An answered reply is counted as well, which is why the test reads the answers
    // together with the count. The probe must outlive its replies.
    return [flag = std::make_shared<Tracker>(this)](std::string answer) { flag->owner->answers.push_back(answer); };
  }
  struct Tracker {
    explicit Tracker(ReplyProbe* p) : owner(p) {}
    ~Tracker() { ++owner->dropped; }
    ReplyProbe* owner;
  };
  std::vector<std::string> answers;
  int dropped = 0;
};

struct Echo : KindExtension {
  void call(NodeId, std::string_view argument, ExtensionReply reply) override {
    reply("echo " + std::string(argument));
  }
};

TEST(KindExtensions, OnlyTheKindsOwnExtensionTakesTheCall) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    const NodeId web = installed.add("orv.webview");
    ReplyProbe probe;
    EXPECT_FALSE(call_kind_extension(web, "orv.webview.eval", "1+1", probe.reply()));
    register_kind_extension("orv.webview", "orv.webview.print", std::make_shared<Echo>());
    // The kind matches but the name does not: "print" is registered and "eval" is asked for.
    EXPECT_FALSE(call_kind_extension(web, "orv.webview.eval", "1+1", probe.reply()));
    EXPECT_EQ(probe.dropped, 2);
    EXPECT_TRUE(probe.answers.empty());

    register_kind_extension("orv.webview", "orv.webview.eval", std::make_shared<Echo>());
    EXPECT_TRUE(call_kind_extension(web, "orv.webview.eval", "1+1", probe.reply()));
    EXPECT_EQ(probe.answers, std::vector<std::string>{"echo 1+1"});
    shell::backend_call([&](tree::NodeOps& t) { t.remove_node(web); });
    // The extension is still registered, but a removed node has no kind to look it up by.
    EXPECT_FALSE(call_kind_extension(web, "orv.webview.eval", "2", probe.reply()));
  });
}

}  // namespace
}  // namespace orv_core::extensions
