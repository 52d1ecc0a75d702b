// Every payload the encoder accepts decodes back to an equal payload, and
// the encoder accepts exactly the payloads that keep the container's rules.

#include <set>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "orv/spec/drag_payload.hpp"

namespace orv_spec {
namespace {

rc::Gen<std::string> type_name() {
  static const std::vector<std::string> kNames = {"text/plain", "text/uri-list", "image/png", "a/b",
                                                  "application/x-orv-trip", "x/y+z", "m/n.o"};
  return rc::gen::elementOf(kNames);
}

// Draws a list of name and data pairs and folds it into one item. The result can have no
// representations at all, when the drawn list is empty, and the properties below rely on meeting
// that case.
rc::Gen<DragItem> item() {
  return rc::gen::map(
      rc::gen::container<std::vector<std::pair<std::string, std::string>>>(
          rc::gen::pair(type_name(), rc::gen::arbitrary<std::string>())),
      [](const std::vector<std::pair<std::string, std::string>>& reps) {
        DragItem item;
        // Seven names repeat often, and a type repeated within an item is refused, so only the
        // first pair with each name is kept.
        std::set<std::string> seen;
        for (const auto& [name, data] : reps)
          if (seen.insert(name).second) item.representations.push_back({name, make_drag_bytes(data)});
        return item;
      });
}

RC_GTEST_PROP(DragPayloadProperty, EncodedPayloadsDecodeToThemselves, ()) {
  DragPayload payload;
  payload.items = *rc::gen::container<std::vector<DragItem>>(item());
  // Names are valid and distinct within an item here, which leaves two rules for random payloads
  // to break: 1 to 256 items, and no empty item.
  const bool encodable = !payload.items.empty() && payload.items.size() <= 256 &&
                         std::all_of(payload.items.begin(), payload.items.end(),
                                     [](const DragItem& i) { return !i.representations.empty(); });
  const auto bytes = encode_drag_payload(payload);
  RC_ASSERT(bytes.has_value() == encodable);
  if (bytes) RC_ASSERT(decode_drag_payload(*bytes) == payload);
}

RC_GTEST_PROP(DragPayloadProperty, TruncatedContainersNeverDecode, ()) {
  DragPayload payload;
  payload.items = *rc::gen::nonEmpty(rc::gen::container<std::vector<DragItem>>(
      rc::gen::suchThat(item(), [](const DragItem& i) { return !i.representations.empty(); })));
  const auto bytes = encode_drag_payload(payload);
  // Non-empty items can still number more than 256, and those runs are discarded.
  RC_PRE(bytes.has_value());
  // The upper bound is excluded, so at least the last byte is missing.
  const std::size_t cut = *rc::gen::inRange<std::size_t>(0, bytes->size());
  RC_ASSERT(!decode_drag_payload(std::span(bytes->data(), cut)));
}

}  // namespace
}  // namespace orv_spec
