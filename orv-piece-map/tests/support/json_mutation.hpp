#pragma once
// Seeded damage to a valid JSON document as its readers see it once parsed:
// a node replaced by a hostile scalar or by a copy of another node, wrapped
// in an operator or in arrays (within the parser's nesting limit), items
// removed, repeated or reordered. Byte damage (support/mutation.hpp) mostly
// breaks the JSON itself; this reaches the readers behind the parser.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/array.hpp"
#include "orv/json/object.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/value.hpp"
#include "support/mutation.hpp"

namespace orv_piece_map::testing {

class JsonMutator {
 public:
  // `names` are wrapped around nodes as operators: ["name", node, ...].
  JsonMutator(std::uint64_t seed, std::span<const std::string_view> names) : bytes_(seed), names_(names) {}

  std::uint64_t below(std::uint64_t n) { return bytes_.below(n); }

  // One to four damages; the document keeps within the parser's nesting
  // limit and within a few thousand nodes.
  orv_json::Value mutate(orv_json::Value document) {
    for (auto n = 1 + below(4); n > 0; --n) damage(document);
    return document;
  }

 private:
  struct Node {
    orv_json::Value* value;
    std::size_t depth;
  };

  static void collect(orv_json::Value& v, std::size_t depth, std::vector<Node>& out) {
    out.push_back({&v, depth});
    if (auto* items = v.as_array())
      for (auto& item : *items) collect(item, depth + 1, out);
    else if (auto* members = v.as_object())
      for (auto& member : *members) collect(member.second, depth + 1, out);
  }

  static std::size_t height(const orv_json::Value& v) {
    std::size_t h = 0;
    if (const auto* items = v.as_array())
      for (const auto& item : *items) h = std::max(h, height(item));
    else if (const auto* members = v.as_object())
      for (const auto& member : *members) h = std::max(h, height(member.second));
    return v.is_array() || v.is_object() ? h + 1 : 0;
  }

  orv_json::Value hostile_scalar() {
    switch (below(16)) {
      case 0: return nullptr;
      case 1: return below(2) == 0;
      case 2: return -1;
      case 3: return 0;
      case 4: return 1e308;
      case 5: return -1e308;
      case 6: return std::uint64_t{1} << 32;
      case 7: return ~std::uint64_t{0};
      case 8: return std::int64_t{-1} << 62;
      case 9: return 0.5;
      case 10: return "";
      case 11: {
        static constexpr std::string_view kPieces[] = {"a", "{", "\\", "é", "東"};
        std::string text;
        for (auto n = 1 + below(20000); n > 0; --n) text += kPieces[below(std::size(kPieces))];
        return text;
      }
      case 12: return "#zzz";
      case 13: return std::string("\0\xEF\xBF\xBD\n", 5);
      case 14: return std::string(names_.empty() ? "get" : names_[below(names_.size())]);
      default: return 5e-324;
    }
  }

  void damage(orv_json::Value& document) {
    std::vector<Node> nodes;
    collect(document, 0, nodes);
    const Node node = nodes[below(nodes.size())];
    orv_json::Value& v = *node.value;
    // Room left under the parser's limit below this node once it is wrapped.
    const std::size_t room = orv_json::Reader::kMaxDepth - 1 - std::min(node.depth + height(v), orv_json::Reader::kMaxDepth - 1);
    switch (below(7)) {
      case 0: v = hostile_scalar(); break;
      case 1: {
        const Node other = nodes[below(nodes.size())];
        if (nodes.size() < 4000 && node.depth + height(*other.value) < orv_json::Reader::kMaxDepth)
          v = orv_json::Value(*other.value);
        break;
      }
      case 2:
        if (room >= 1 && !names_.empty()) {
          orv_json::Array call{orv_json::Value(std::string(names_[below(names_.size())])), std::move(v)};
          for (auto extra = below(3); extra > 0; --extra) call.push_back(hostile_scalar());
          v = orv_json::Value(std::move(call));
        }
        break;
      case 3:
        for (auto levels = std::min<std::uint64_t>(room, 1 + below(120)); levels > 0; --levels)
          v = orv_json::Value(orv_json::Array{std::move(v)});
        break;
      default:
        if (auto* items = v.as_array(); items && !items->empty()) {
          const auto i = static_cast<std::ptrdiff_t>(below(items->size()));
          switch (below(3)) {
            case 0: items->erase(items->begin() + i); break;
            case 1:
              if (nodes.size() < 4000) items->insert(items->begin() + i, orv_json::Value((*items)[static_cast<std::size_t>(i)]));
              break;
            default: std::reverse(items->begin(), items->end());
          }
        } else if (auto* members = v.as_object(); members && !members->empty()) {
          members->erase(members->begin() + static_cast<std::ptrdiff_t>(below(members->size())));
        } else {
          v = hostile_scalar();
        }
    }
  }

  Mutator bytes_;
  std::span<const std::string_view> names_;
};

}  // namespace orv_piece_map::testing
