// Element identifiers from a script, damaged by seeded mutation: colons,
// escapes of every case, invalid UTF-8 and NUL. An identifier that reads
// names its declared family in the shape the declaration gives, and its
// key is the one canonical spelling of the text it escapes: decoding and
// encoding again gives the same key. On a failure the test names the seed
// (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/script_protocol/ids.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/mutations.hpp"

namespace orv_script_protocol::element_key_model {
namespace {

const std::vector<IdDeclaration> kCatalogue{
    {.family = "save_trip"}, {.family = "orv::search"}, {.family = "city_row", .keyed = true},
    {.family = "a::", .keyed = true}};

const std::vector<std::string> kIds = {"save_trip", "orv::search", "city_row:caf%C3%A9", "city_row:new%20york",
                                       "a:::b%2F", "city_row:%F0%9F%99%82"};

const std::vector<std::string> kTokens = {":", "::", "%", "%2F", "%2f", "%41", "%C3", "%A9", "%FF", "%00",
                                          "_", "~", "city_row:"};

std::string decoded(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '%') {
      out += key[i];
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(key.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

std::string canonical(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void check_id(const std::string& id) {
  const auto parsed = parse_element_key(kCatalogue, id);
  if (!parsed) {
    EXPECT_FALSE(parsed.error().empty()) << id;
    return;
  }
  const IdDeclaration& declaration = **parsed;
  ASSERT_TRUE(id.starts_with(declaration.family)) << id;
  const std::string_view rest = std::string_view(id).substr(declaration.family.size());
  if (!declaration.keyed) {
    EXPECT_TRUE(rest.empty()) << id;
    return;
  }
  ASSERT_TRUE(rest.starts_with(':')) << id;
  const std::string text = decoded(rest.substr(1));
  EXPECT_TRUE(orv::utf8::is_valid(text)) << id;
  EXPECT_EQ(canonical(text), rest.substr(1)) << id;
}

TEST(ElementKeyModel, MutatedIdsReadToTheirFamilyAndOneSpellingOfTheirKey) {
  orv::testing::for_each_model_seed(1, 400, [](std::uint64_t seed) {
    orv::testing::Mutator mutate(seed, kTokens, 512);
    std::string id = kIds[seed % kIds.size()];
    for (int step = 0; step < 16 && !::testing::Test::HasFailure(); ++step) {
      id = mutate(mutate.below(3) == 0 ? kIds[mutate.below(kIds.size())] : id);
      check_id(id);
    }
  });
}

}  // namespace
}  // namespace orv_script_protocol::element_key_model
