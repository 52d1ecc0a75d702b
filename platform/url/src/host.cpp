/*
 * Turns host text into one of the Host alternatives and back into text. parse_host sends bracketed
 * text to the IPv6 parser and percent-encodes the host of a non-special scheme as opaque. Any
 * other host is percent-decoded, mapped by ICU to its ASCII form, checked for forbidden characters
 * and then read as IPv4 if its last label is a number, else kept as a domain. That order matters,
 * because each step works on the result of the one before. Failures travel up as short reason
 * strings.
 */
#include "orv/url/host.hpp"

#include <fmt/format.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "orv/base/hex.hpp"
#include "orv/base/utf8.hpp"
#include "orv/url/url.hpp"
#include "percent_encoding.hpp"

namespace orv_url {
namespace {

// "%" is not in this set, so an opaque host may carry percent escapes; the domain check below adds
// it.
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // Runs on decoded and mapped text, where a "%" is a leftover: "a%2541" decodes once to "a%41"
  // and is refused.
  return is_forbidden_host_code_point(c) || (c <= 0x1F) || c == '%' || c == 0x7F;
}

// UTS #46 processing as browsers apply it: non-transitional, hyphen and DNS
// length checks off, bidi and joiner checks on.
std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;
  UIDNA* idna = uidna_openUTS46(options, &status);
  if (U_FAILURE(status)) return std::unexpected("IDNA is unavailable");
  // A first guess at the size: the 11 bytes of "example.com" give 11 * 4 + 16 = 60, raised to 64.
  std::string out(std::max<std::size_t>(domain.size() * 4 + 16, 64), '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  // The cast to int32_t cannot overflow, since parse_host refuses anything longer than
  // kMaxDomainInput before it calls this.
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                          out.data(), static_cast<int32_t>(out.size()), &info, &status);
  // ICU reports the length it needed, so the second call gets that much plus a terminator. The
  // status has to be reset first, because ICU functions return at once when it already holds a
  // failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    info = UIDNA_INFO_INITIALIZER;
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                    out.data(), static_cast<int32_t>(out.size()), &info, &status);
  }
  // Closed before the status is looked at, so the error returns below don't leak the handle.
  uidna_close(idna);
  if (U_FAILURE(status)) return std::unexpected("invalid international domain name");
  // ICU reports these hyphen, empty-label and length errors regardless of the options, so they are
  // masked out here: "a..b" passes.
  const uint32_t ignored = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                           UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                           UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  if ((info.errors & ~ignored) != 0) return std::unexpected("invalid international domain name");
  out.resize(static_cast<std::size_t>(length));
  // Mapping can remove everything, as for a host that is just a soft hyphen, so an input that was
  // not empty can still end here.
  if (out.empty()) return std::unexpected("empty host");
  return out;
}

// One dotted part of an IPv4 address: decimal, octal (leading 0) or hex (0x).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // Reached for a bare "0x", which counts as zero, while a wholly empty part was refused above.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = orv::hex_digit_value(c);
    // One hex lookup serves all three bases, and the radix test does the rest: "08" fails because
    // 8 is no octal digit.
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Clamping to 2^32 keeps the next multiplication far from 64-bit overflow, and the value still
    // fails every limit in parse_ipv4.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate: too large anyway
  }
  return value;
}

// The result has at least one part, so callers may use back(): "" gives one empty part and "a.b."
// gives "a", "b" and "".
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A domain whose last label is a number is read as an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  // One trailing dot is disregarded, so "1.2.3.4." still counts as ending in a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  // Digits alone are enough, even where they don't parse: "example.09" is sent to parse_ipv4 and
  // refused there instead of becoming a domain.
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  return parse_ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' &&
         (last[1] == 'x' || last[1] == 'X');
}

std::expected<Ipv4, std::string> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::unexpected("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::unexpected("invalid IPv4 address");
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::unexpected("invalid IPv4 address");
  // The last number fills all bytes the others leave: its limit is 256 with four parts, 2^24 with
  // two and 2^32 with one.
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::unexpected("invalid IPv4 address");
  std::uint64_t address = numbers.back();
  // "127.1" gives 1 + (127 << 24), which is 127.0.0.1.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return Ipv4{static_cast<std::uint32_t>(address)};
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is compressed to "::".
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address.pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address.pieces[j] == 0) ++j;
    // The strict comparison keeps the first of two equal runs, and starting from a length of 1
    // leaves a lone zero piece uncompressed.
    if (j - i > best_length) best_start = i, best_length = j - i;
    i = j;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // A piece before the run has already written its own colon, so one more completes the "::";
      // at the start both are needed.
      out += i == 0 ? "::" : ":";
      // Stops one short because the loop's own increment adds the last step. For 2001:db8::1 the
      // run starts at 2 with length 5, so i goes to 6 and then 7.
      i += best_length - 1;
      continue;
    }
    out += fmt::format("{:x}", address.pieces[i]);
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

}  // namespace

std::expected<Ipv6, std::string> parse_ipv6(std::string_view input) {
  const auto fail = [] { return std::unexpected(std::string("invalid IPv6 address")); };
  Ipv6 address;
  int piece = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  // Past the end this yields a NUL, which is no digit, colon or dot, so the lookahead below needs
  // no bounds checks.
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto hex = orv::hex_digit_value;
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail();
    p += 2;
    // Remembers the index after the "::". Incrementing piece reserves one zero piece for it, so
    // "::" stands for at least one.
    compress = ++piece;
  }
  while (p < input.size()) {
    if (piece == 8) return fail();
    if (at(p) == ':') {
      if (compress) return fail();
      ++p;
      compress = ++piece;
      continue;
    }
    int value = 0, length = 0;
    // Takes at most four digits; a fifth is neither ":" nor the end and fails below.
    while (length < 4 && hex(at(p)) >= 0) {
      value = value * 16 + hex(at(p));
      ++p, ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return fail();
      // The digits were read as hex but begin a decimal number, so they are read again.
      p -= length;
      if (piece > 6) return fail();
      int numbers_seen = 0;
      while (p < input.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) ++p;
          else return fail();
        }
        if (!(at(p) >= '0' && at(p) <= '9')) return fail();
        while (at(p) >= '0' && at(p) <= '9') {
          const int number = at(p) - '0';
          // A second digit after a leading 0 is refused: "0" passes and "01" does not.
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0) return fail();
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return fail();
          ++p;
        }
        // Two numbers share a piece: 192 then 0 gives 192 * 256 + 0, or c000.
        address.pieces[piece] = static_cast<std::uint16_t>(address.pieces[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return fail();
      break;
    }
    if (at(p) == ':') {
      ++p;
      // Refuses a single trailing colon as in "1:". In "1::" the second colon is still there and
      // is taken as the compression on the next round.
      if (p >= input.size()) return fail();
    } else if (p < input.size()) {
      return fail();
    }
    address.pieces[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces read after "::" to the end, last one first, leaving zeros between. For
    // "1::2" the 2 sits at index 2 with compress 2 and piece 3, so one swap takes it to index 7.
    int swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address.pieces[piece], address.pieces[*compress + swaps - 1]);
      --piece, --swaps;
    }
  } else if (piece != 8) {
    return fail();
  }
  return address;
}

std::expected<Host, std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" fails here too, so past this check the input has both brackets and size() - 2
    // cannot wrap.
    if (input.back() != ']') return std::unexpected("invalid IPv6 address");
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    return Host{*address};
  }
  if (!special) {
    for (char c : input)
      if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
        return std::unexpected("forbidden host code point");
    return Host{OpaqueHost{detail::percent_encode(input, detail::EncodeSet::c0_control)}};
  }
  if (input.empty()) return std::unexpected("empty host");
  // Decoding comes before the checks so that an escaped delimiter can't slip past them: "a%2Fb"
  // becomes "a/b" and is refused.
  const std::string decoded = percent_decode(input);
  if (decoded.size() > kMaxDomainInput) return std::unexpected("host is too long");
  if (!orv::utf8::is_valid(decoded)) return std::unexpected("host is not valid UTF-8");
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return std::unexpected(ascii.error());
  for (char c : *ascii)
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
      return std::unexpected("forbidden domain code point");
  // Tested after mapping, because IDNA turns full-width digits into ASCII ones that then count as
  // a number.
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::unexpected(address.error());
    return Host{*address};
  }
  return Host{Domain{std::move(*ascii)}};
}

std::string serialize_host(const Host& host) {
  struct Visitor {
    std::string operator()(const Domain& d) const { return d.ascii; }
    std::string operator()(const Ipv4& a) const {
      return fmt::format("{}.{}.{}.{}", a.address >> 24, (a.address >> 16) & 0xFF,
                         (a.address >> 8) & 0xFF, a.address & 0xFF);
    }
    std::string operator()(const Ipv6& a) const { return serialize_ipv6(a); }
    std::string operator()(const OpaqueHost& h) const { return h.text; }
    std::string operator()(const EmptyHost&) const { return ""; }
  };
  return std::visit(Visitor{}, host);
}

}  // namespace orv_url
