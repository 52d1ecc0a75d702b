#include "orv/http/client/key_pins.hpp"

#include "orv/process/sha256.hpp"
#include "text.hpp"

namespace orv_part_http::client {
namespace {

// One DER element inside [begin, end): its tag at `start`, content after the header.
struct Element {
  std::uint8_t tag = 0;
  std::size_t start = 0;
  std::size_t content = 0;  // offset of the first content byte
  std::size_t end = 0;      // offset just past the element
};

// Only definite lengths of up to four length bytes are read; anything else
// (the indefinite form 0x80, longer forms) ends the walk.
std::optional<Element> read_element(std::span<const std::uint8_t> der, std::size_t at, std::size_t limit) {
  if (at >= limit || limit - at < 2) return std::nullopt;
  Element element{der[at], at, 0, 0};
  const std::uint8_t first = der[at + 1];
  std::size_t pos = at + 2;
  std::uint64_t length = 0;
  if (first < 0x80) {
    length = first;
  } else if (first >= 0x81 && first <= 0x84) {
    const std::size_t count = first - 0x80;
    if (limit - pos < count) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | der[pos++];
  } else {
    return std::nullopt;
  }
  if (length > limit - pos) return std::nullopt;
  element.content = pos;
  element.end = pos + static_cast<std::size_t>(length);
  return element;
}

std::optional<Element> read_sequence(std::span<const std::uint8_t> der, std::size_t at, std::size_t limit) {
  auto element = read_element(der, at, limit);
  if (!element || element->tag != 0x30 || element->end - element->content < 2) return std::nullopt;
  return element;
}

// "Example.COM." and "example.com" name one host: pins compare names with
// ASCII letters folded and without the final dot of an absolute name, so
// neither way of writing the host can slip past a pin.
std::string pin_name(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  return text::ascii_lower(name);
}

}  // namespace

bool host_matches(std::string_view pattern_text, std::string_view host_text) {
  const std::string pattern = pin_name(pattern_text);
  const std::string host = pin_name(host_text);
  if (pattern.size() >= 2 && pattern.starts_with("*.")) {
    const std::string_view suffix = std::string_view(pattern).substr(1);  // ".example"
    return host.size() > suffix.size() && host.ends_with(suffix);
  }
  return pattern == host;
}

std::vector<const KeyPin*> pins_for_host(std::span<const KeyPin> pins, std::string_view host) {
  std::vector<const KeyPin*> applying;
  for (const KeyPin& pin : pins) {
    if (host_matches(pin.host_pattern, host)) applying.push_back(&pin);
  }
  return applying;
}

std::optional<std::array<std::uint8_t, 32>> spki_digest(std::span<const std::uint8_t> der) {
  auto certificate = read_sequence(der, 0, der.size());
  if (!certificate) return std::nullopt;
  auto tbs = read_sequence(der, certificate->content, certificate->end);
  if (!tbs) return std::nullopt;

  std::size_t at = tbs->content;
  auto first = read_element(der, at, tbs->end);
  if (!first) return std::nullopt;
  if (first->tag == 0xA0) at = first->end;  // the explicit version
  // serialNumber, signature, issuer, validity, subject
  for (int skipped = 0; skipped < 5; ++skipped) {
    auto element = read_element(der, at, tbs->end);
    if (!element) return std::nullopt;
    at = element->end;
  }
  auto spki = read_element(der, at, tbs->end);
  if (!spki || spki->tag != 0x30) return std::nullopt;
  return orv_process::sha256(der.subspan(spki->start, spki->end - spki->start));
}

PinVerdict pin_verdict(std::span<const KeyPin> pins, std::string_view host, const std::vector<Bytes>& chain) {
  const auto applying = pins_for_host(pins, host);
  if (applying.empty()) return PinVerdict::NoPins;
  for (const Bytes& certificate : chain) {
    const auto digest = spki_digest(certificate);
    if (!digest) continue;
    for (const KeyPin* pin : applying) {
      if (pin->digest == *digest) return PinVerdict::Matched;  // never for a pin without one
    }
  }
  return PinVerdict::Mismatch;
}

}  // namespace orv_part_http::client
