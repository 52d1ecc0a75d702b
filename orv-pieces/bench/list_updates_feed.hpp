#pragma once
// Hands a fake native list what the backend sent it since the last call,
// as the platform's list would take it, and forgets the updates now and
// then so that a long benchmark run keeps few of them.

#include <cstddef>

#include "orv/testing/fake_native_list.hpp"

namespace bench {

template <class Backend>
void feed_list_updates(Backend& backend, orv::testing::FakeNativeList& native, std::size_t& seen) {
  backend.run_posted();
  auto& updates = backend.list_updates;
  for (; seen < updates.size(); ++seen) native.apply(updates[seen].second);
  if (seen > 4'096) {
    updates.clear();
    seen = 0;
  }
}

}  // namespace bench
