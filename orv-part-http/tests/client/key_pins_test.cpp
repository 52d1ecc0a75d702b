// Host patterns, the DER walk to the public key, and verdicts on chains.

#include <gtest/gtest.h>

#include "orv/http/client/key_pins.hpp"
#include "orv/process/sha256.hpp"
#include "test_certificate.hpp"

namespace orv_part_http::client {
namespace {

using testing::make_certificate;
using testing::TestCertificate;

TEST(KeyPins, HostPatterns) {
  struct Case {
    std::string_view pattern, host;
    bool matches;
  };
  // A leading "*." stands for one or more labels, so "x.y.shop.example" matches, but neither the
  // bare domain nor an empty label in front of it does. Only a single final dot is ignored:
  // "shop.example.." still differs from "shop.example".
  constexpr Case kCases[] = {
      {"*.shop.example", "a.shop.example", true}, {"*.shop.example", "x.y.shop.example", true},
      {"*.shop.example", "shop.example", false},  {"*.shop.example", ".shop.example", false},
      {"shop.example", "shop.example", true},     {"shop.example", "a.shop.example", false},
      {"*", "*", true},
      // Letter case and the final dot of an absolute name do not make another host.
      {"Shop.Example", "shop.example", true},     {"shop.example", "shop.example.", true},
      {"shop.example.", "shop.example", true},    {"*.shop.example", "a.shop.example.", true},
      {"*.shop.example.", "A.shop.example", true}, {"shop.example", "shop.example..", false},
      {"*.shop.example", "shop.example.", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(host_matches(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;
}

TEST(KeyPins, DigestIsThatOfTheSubjectPublicKeyInfo) {
  const auto cert = make_certificate("leaf");
  EXPECT_EQ(spki_digest(cert.der), cert.key_digest);

  // A version-1 certificate has no explicit version element to skip.
  const std::vector<std::uint8_t> v1 = {0x30, 0x18, 0x30, 0x14,              // certificate, tbsCertificate
                                        0x02, 0x01, 0x01,                    // serialNumber
                                        0x30, 0x00, 0x30, 0x00, 0x30, 0x00, 0x30, 0x00,
                                        0x30, 0x07, 0x30, 0x02, 0x05, 0x00, 0x03, 0x01, 0x00,  // spki
                                        0x00, 0x00};
  // The digest covers the whole element, tag and length included. The two outer headers take bytes
  // 0 to 3, the serial number 4 to 6 and four empty sequences 7 to 14, so the key info starts at
  // 15 and runs 2 + 7 = 9 bytes.
  EXPECT_EQ(spki_digest(v1), orv_process::sha256(std::span(v1).subspan(15, 9)));
}

TEST(KeyPins, MalformedDerGivesNoDigest) {
  auto indefinite = make_certificate("x").der;
  // Byte 1 holds the outer length; 0x80 there is BER's indefinite form, which DER forbids.
  indefinite[1] = 0x80;
  EXPECT_FALSE(spki_digest(indefinite));

  // The five length bytes spell 4, exactly the number of bytes left, so the outer length itself
  // does not overrun the buffer.
  const std::vector<std::uint8_t> five_length_bytes = {0x30, 0x85, 0, 0, 0, 0, 4, 0x30, 0x02, 0, 0};
  EXPECT_FALSE(spki_digest(five_length_bytes));

  auto truncated = make_certificate("y").der;
  // The outer header still announces the full length, which now runs past the end.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(spki_digest(truncated));

  // The length is 4294967295 with one byte left. Added to the 6 header bytes in 32 bits it would
  // wrap to 5 and seem to fit in 7.
  const std::vector<std::uint8_t> huge_length = {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x30};
  EXPECT_FALSE(spki_digest(huge_length));
  EXPECT_FALSE(spki_digest({}));
  auto wrong_tag = make_certificate("z").der;
  // 0x31 is the tag of a SET where a SEQUENCE has to stand; the lengths stay valid.
  wrong_tag[0] = 0x31;
  EXPECT_FALSE(spki_digest(wrong_tag));
}

TEST(KeyPins, VerdictsOnChains) {
  const auto leaf = make_certificate("leaf");
  const auto intermediate = make_certificate("intermediate");
  const auto other = make_certificate("other");
  const std::vector<KeyPin> pins = {{"*.shop.example", intermediate.key_digest},
                                    {"api.example", other.key_digest}};
  Bytes broken = {0x30, 0x80};

  EXPECT_EQ(pin_verdict(pins, "elsewhere.example", {leaf.der}), PinVerdict::NoPins);
  // One pinned key anywhere in the chain is enough, here the second certificate's.
  EXPECT_EQ(pin_verdict(pins, "A.Shop.Example", {leaf.der, intermediate.der}), PinVerdict::Matched);
  // A certificate that gives no digest is passed over, and the search goes on to the next.
  EXPECT_EQ(pin_verdict(pins, "a.shop.example", {broken, intermediate.der}), PinVerdict::Matched);
  EXPECT_EQ(pin_verdict(pins, "a.shop.example", {leaf.der}), PinVerdict::Mismatch);
  EXPECT_EQ(pin_verdict(pins, "a.shop.example", {broken}), PinVerdict::Mismatch);
  // An empty chain for a pinned host is a Mismatch; NoPins is kept for hosts that no pattern
  // covers.
  EXPECT_EQ(pin_verdict(pins, "api.example", {}), PinVerdict::Mismatch);
  // The absolute form of a pinned name is still pinned.
  EXPECT_EQ(pin_verdict(pins, "api.example.", {leaf.der}), PinVerdict::Mismatch);
  EXPECT_EQ(pin_verdict(pins, "A.shop.example.", {intermediate.der}), PinVerdict::Matched);

  // A pin without a digest applies to its host but matches no key.
  const std::vector<KeyPin> blocked = {{"blocked.test", std::nullopt}, {"*.example", std::nullopt},
                                       {"*.example", leaf.key_digest}};
  EXPECT_EQ(pin_verdict(blocked, "blocked.test", {leaf.der, intermediate.der}), PinVerdict::Mismatch);
  EXPECT_EQ(pin_verdict(blocked, "a.example", {intermediate.der}), PinVerdict::Mismatch);
  // Both "*.example" entries apply to this host, and the one without a digest does not veto the
  // other's match.
  EXPECT_EQ(pin_verdict(blocked, "a.example", {leaf.der}), PinVerdict::Matched);
  EXPECT_EQ(pin_verdict(blocked, "elsewhere.test", {leaf.der}), PinVerdict::NoPins);
}

}  // namespace
}  // namespace orv_part_http::client
