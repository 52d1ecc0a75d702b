/*
 * Checks the drag payload codec from both sides: containers written by hand go through the
 * decoder, payloads built as values go through the encoder, and one test compares the two
 * directly. The byte builder writes whatever counts and lengths it is told, so a container can
 * promise more than it holds. The size tests work out lengths from the header layout and so depend
 * on the field widths that the layout test pins down.
 */
#include "orv/spec/drag_payload.hpp"

#include <gtest/gtest.h>

namespace orv_spec {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds containers byte by byte, so malformed ones are as easy to write as
// valid ones.
class Container {
 public:
  // A container starts with the magic, so a test that needs a wrong one edits the finished bytes.
  Container() { raw(kDragMagic); }
  // Appends the low byte first: 256 is written as 0, 1, 0, 0. The value isn't checked against what
  // follows, which lets a test claim 257 items and write none. Each step returns a reference, so
  // chains work on a temporary, whose bytes must be copied or used before the full expression
  // ends.
  Container& u32(std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<std::uint8_t>(v >> s));
    return *this;
  }
  Container& raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Both lengths come before both contents: name length, data length, name, data.
  Container& rep(std::string_view name, std::string_view data) {
    return u32(static_cast<std::uint32_t>(name.size())).u32(static_cast<std::uint32_t>(data.size())).raw(name).raw(data);
  }
  Bytes bytes;
};

DragRepresentation rep(std::string name, std::string_view data) { return {std::move(name), make_drag_bytes(data)}; }

TEST(DragTypeName, RestrictedNamesWithExactlyOneSlash) {
  for (std::string_view name : {"text/plain", "image/png", "application/vnd.orv.transfer", "a/b",
                                "x-Ab+9.$/y!#&^_-"})
    EXPECT_TRUE(is_valid_type_name(name)) << name;
  for (std::string_view name : {"", "textplain", "/plain", "text/", "text/plain/x", "text/pl ain", "text/*",
                                "té/x", "/"})
    EXPECT_FALSE(is_valid_type_name(name)) << name;
  // The slash and both sides count towards the limit: 2 + 253 gives 255 bytes, the longest
  // accepted name, and one more is refused.
  EXPECT_TRUE(is_valid_type_name("a/" + std::string(253, 'b')));
  EXPECT_FALSE(is_valid_type_name("a/" + std::string(254, 'b')));
}

TEST(DragPayloadCodec, EncodesTheDocumentedLayout) {
  const DragPayload payload{{{{rep("text/plain", "hi")}}}};
  const Bytes expected = Container().u32(1).u32(1).rep("text/plain", "hi").bytes;
  EXPECT_EQ(encode_drag_payload(payload), expected);
  EXPECT_EQ(decode_drag_payload(expected), payload);
}

TEST(DragPayloadCodec, BoundaryCountsDecode) {
  // 256 items of one representation each, with empty data, which is valid.
  Container items;
  items.u32(256);
  for (int i = 0; i < 256; ++i) items.u32(1).rep("text/plain", "");
  EXPECT_EQ(decode_drag_payload(items.bytes)->items.size(), 256u);

  Container reps;
  reps.u32(1).u32(32);
  // The number makes each name different, since a repeated type would be refused before the count
  // of 32 mattered.
  for (int i = 0; i < 32; ++i) reps.rep("x/t" + std::to_string(i), "d");
  EXPECT_EQ(decode_drag_payload(reps.bytes)->items[0].representations.size(), 32u);

  // The same type in two different items is fine.
  EXPECT_TRUE(decode_drag_payload(Container().u32(2).u32(1).rep("a/b", "1").u32(1).rep("a/b", "2").bytes));
}

TEST(DragPayloadCodec, EveryMalformedContainerIsRefused) {
  const Bytes valid = Container().u32(1).u32(1).rep("text/plain", "hi").bytes;
  Bytes trailing = valid;
  trailing.push_back(0);
  Bytes bad_magic = valid;
  // Index 7 is the last of the eight magic bytes and holds the version.
  bad_magic[7] = 2;
  Bytes truncated = valid;
  // The data length still says 2, but only the "h" of "hi" is left.
  truncated.pop_back();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"magic only", Container().bytes},
      {"wrong version byte", bad_magic},
      {"item count but no item", Container().u32(1).bytes},
      {"no items", Container().u32(0).bytes},
      {"257 items", Container().u32(257).bytes},
      {"no representations", Container().u32(1).u32(0).bytes},
      {"33 representations", Container().u32(1).u32(33).bytes},
      {"short representation header", Container().u32(1).u32(1).u32(3).bytes},
      {"empty type name", Container().u32(1).u32(1).rep("", "x").bytes},
      {"name length 256", Container().u32(1).u32(1).u32(256).u32(0).raw(std::string(256, 'a')).bytes},
      {"name past the end", Container().u32(1).u32(1).u32(10).u32(0).raw("a/b").bytes},
      {"name not UTF-8", Container().u32(1).u32(1).rep("a/\xff", "").bytes},
      {"name without slash", Container().u32(1).u32(1).rep("plain", "").bytes},
      {"in-app type", Container().u32(1).u32(1).rep("application/vnd.orv.transfer", "").bytes},
      {"repeated type in one item", Container().u32(1).u32(2).rep("text/plain", "a").rep("text/plain", "b").bytes},
      {"data past the end", truncated},
      {"huge data length", Container().u32(1).u32(1).u32(3).u32(0xFFFFFFFF).raw("a/b").bytes},
      {"second item missing", Container().u32(2).u32(1).rep("a/b", "").bytes},
      {"trailing byte", trailing},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_drag_payload(c.bytes)) << c.what;
}

TEST(DragPayloadCodec, SizeLimitIsExactlySixtyFourMebibytes) {
  // 27 bytes in total, so the largest data for a single "a/b" representation is the limit minus
  // 27.
  const std::size_t header = 8 + 4 + 4 + 8 + 3;  // magic, counts, lengths, "a/b"
  Bytes full = Container().u32(1).u32(1).u32(3).u32(static_cast<std::uint32_t>(kDragPayloadLimit - header)).raw("a/b").bytes;
  // Filling up to the limit supplies exactly the number of data bytes that the header declared.
  full.resize(kDragPayloadLimit, 7);
  EXPECT_TRUE(decode_drag_payload(full));
  full.push_back(7);
  EXPECT_FALSE(decode_drag_payload(full));

  const std::string big(kDragPayloadLimit - header, 'x');
  EXPECT_EQ(encode_drag_payload({{{{rep("a/b", big)}}}})->size(), kDragPayloadLimit);
  EXPECT_FALSE(encode_drag_payload({{{{rep("a/b", big + "x")}}}}));

  // A first item that fills the container leaves no room for a second one,
  // not even an empty representation after its count.
  const DragItem filling{{rep("a/b", big)}};
  EXPECT_FALSE(encode_drag_payload({{filling, DragItem{{rep("a/b", "")}}}}));
  // The second item needs 4 bytes for its count, 8 for its lengths and 3 for its name. Leaving
  // those 15 and another 4 free puts the total 4 under the limit when its data is empty, so 5
  // bytes of data go one over.
  const DragItem almost{{rep("a/b", std::string(kDragPayloadLimit - header - 4 - 8 - 3 - 4, 'x'))}};
  EXPECT_EQ(encode_drag_payload({{almost, DragItem{{rep("a/b", "")}}}})->size(), kDragPayloadLimit - 4);
  EXPECT_FALSE(encode_drag_payload({{almost, DragItem{{rep("a/b", "12345")}}}}));
}

TEST(DragPayloadCodec, EncodingRefusesWhatCannotBeDecoded) {
  // Apart from the rule it names, a case may use empty data, because that is allowed.
  const std::vector<std::pair<const char*, DragPayload>> cases = {
      {"no items", {}},
      {"257 items", {std::vector<DragItem>(257, DragItem{{rep("a/b", "")}})}},
      {"item without representations", {{DragItem{}}}},
      {"33 representations", {{DragItem{std::vector<DragRepresentation>(33, rep("a/b", ""))}}}},
      {"invalid type", {{{{rep("nope", "")}}}}},
      {"in-app type", {{{{rep("application/vnd.orv.transfer", "")}}}}},
      {"repeated type", {{{{rep("a/b", "1"), rep("a/b", "2")}}}}},
  };
  for (const auto& [what, payload] : cases) EXPECT_FALSE(encode_drag_payload(payload)) << what;
}

TEST(DragPayload, TypeNamesInFirstSeenOrder) {
  // The second "text/plain" sits in another item, so the payload is valid, and it must not be
  // listed twice.
  const DragPayload payload{{{{rep("text/plain", "a"), rep("text/uri-list", "b")}}, {{rep("text/plain", "c")}}}};
  EXPECT_EQ(payload.type_names(), (std::vector<std::string>{"text/plain", "text/uri-list"}));
}

}  // namespace
}  // namespace orv_spec
