#pragma once
// A fake backend whose native views cost nothing, so that a benchmark's
// numbers are the tree's, the layout's and the diff's own.

#include <benchmark/benchmark.h>

#include "orv/testing/fake_backend.hpp"

namespace orv_core::bench {

class QuietBackend final : public orv::testing::FakeBackend {
 public:
  NativeHandle create_view(std::string_view, const AnyValue&, std::uint64_t) override { return ++next_; }
  void update_view(NativeHandle, std::string_view, const AnyValue& update, const Animation&) override {
    benchmark::DoNotOptimize(&update);
  }
  void attach_native(NativeHandle, NativeHandle, std::size_t) override {}
  void detach_native(NativeHandle, NativeHandle) override {}
  void dispose_view(NativeHandle) override {}
  void run_release_hook(std::string_view, NativeHandle) override {}
  void set_view_frame(NativeHandle, layout::Rect, const Animation&) override {}
  void set_flow_direction(NativeHandle, std::string_view, bool) override {}

 private:
  // Above the handles the fake backend gives out itself (its root views).
  NativeHandle next_ = 1'000'000;
};

}  // namespace orv_core::bench
