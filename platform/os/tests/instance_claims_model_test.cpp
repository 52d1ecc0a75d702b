// Instances of several applications claimed, released and forwarded to in
// random order, with ids chosen to meet each other's files: ones that clean
// alike, ones that are another's with ".lock" or "-lock" added, long ones
// that cut alike. Against a plain model of who holds which id: a claim is
// first exactly when nobody holds the id, a forward arrives exactly when
// someone does, and only at that holder.

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/model_seeds.hpp"
#include "platform/os/single_instance.hpp"

namespace platform_os {
namespace {

const std::string kLong(70, 'a');
const std::vector<std::string> kIds = {"orv.travel",  "orv.travel.lock", "orv.travel.lock.lock", "orv:travel",
                                       "orv/travel",  "orv_travel",      "x",                    "x.lock",
                                       "-lock.x",     "..",              "__",                   kLong + "1",
                                       kLong + "2",   kLong.substr(0, 64)};

// What one holder was handed.
struct Inbox {
  std::mutex mutex;
  std::vector<std::string> payloads;
};

class InstanceClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-claims-test-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    unsetenv("XDG_RUNTIME_DIR");
  }

  std::filesystem::path folder;
};

struct Holder {
  InstanceClaim claim;
  std::shared_ptr<Inbox> inbox;
};

TEST_F(InstanceClaims, RandomClaimsOfMeetingIdsKeepEachToItsOwnHolder) {
  const ForwardTiming quick{1, std::chrono::milliseconds(1), std::chrono::milliseconds(3000)};
  orv::testing::for_each_model_seed(1, 20, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::map<std::string, Holder> holders;  // the model: who holds which id
    for (int turn = 0; turn < 60 && !HasFailure(); ++turn) {
      const std::string& id = kIds[random() % kIds.size()];
      SCOPED_TRACE(::testing::Message() << "turn " << turn << ", id \"" << id << "\"");
      auto paths = instance_paths(id);
      ASSERT_TRUE(paths) << paths.error();
      const bool held = holders.contains(id);
      switch (random() % 3) {
        case 0: {
          auto inbox = std::make_shared<Inbox>();
          InstanceClaim claim = claim_instance(
              *paths, {geteuid(),
                       [inbox](std::string payload, const InstanceServer::SenderWaiting&) {
                         std::lock_guard lock(inbox->mutex);
                         inbox->payloads.push_back(std::move(payload));
                         return true;
                       },
                       nullptr});
          ASSERT_EQ(claim.result, held ? InstanceClaim::Result::held : InstanceClaim::Result::first) << claim.message;
          if (!held) holders.emplace(id, Holder{std::move(claim), inbox});
          break;
        }
        case 1:
          holders.erase(id);  // the instance ends
          break;
        case 2: {
          const std::string payload = id + " #" + std::to_string(turn);
          EXPECT_EQ(forward_to_instance(*paths, payload, quick), held);
          for (const auto& [holder_id, holder] : holders) {
            std::lock_guard lock(holder.inbox->mutex);
            const bool arrived = !holder.inbox->payloads.empty() && holder.inbox->payloads.back() == payload;
            EXPECT_EQ(arrived, holder_id == id) << "holder \"" << holder_id << "\"";
          }
          break;
        }
      }
    }
    holders.clear();
  });
}

}  // namespace
}  // namespace platform_os
