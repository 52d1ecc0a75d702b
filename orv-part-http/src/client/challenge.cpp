#include "orv/http/client/challenge.hpp"

#include "text.hpp"

namespace orv_part_http::client {
namespace {

// Splits at commas outside quoted strings; inside one a backslash escapes
// the next character, so an escaped quote does not end it.
std::vector<std::string_view> split_outside_quotes(std::string_view value) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      pieces.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(value.substr(start));
  return pieces;
}

std::string unquote(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  const std::string_view inner = value.substr(1, value.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
    else if (inner[i] == '\\') continue;
    out += inner[i];
  }
  return out;
}

std::pair<std::string, std::string> parse_param(std::string_view piece) {
  const std::size_t equals = piece.find('=');
  const std::string_view key = equals == std::string_view::npos ? std::string_view{}
                                                                : text::trim(piece.substr(0, equals));
  if (key.empty()) return {"token68", std::string(piece)};
  return {text::ascii_lower(key), unquote(text::trim(piece.substr(equals + 1)))};
}

ChallengeScheme scheme_of(std::string_view word) {
  const std::string lower = text::ascii_lower(word);
  if (lower == "basic") return ChallengeScheme::Basic;
  if (lower == "bearer") return ChallengeScheme::Bearer;
  if (lower == "digest") return ChallengeScheme::Digest;
  if (lower == "ntlm") return ChallengeScheme::Ntlm;
  if (lower == "negotiate") return ChallengeScheme::Negotiate;
  return ChallengeScheme::Other;
}

int preference(ChallengeScheme scheme) {
  switch (scheme) {
    case ChallengeScheme::Digest: return 3;
    case ChallengeScheme::Basic: return 2;
    case ChallengeScheme::Bearer: return 1;
    default: return 0;
  }
}

}  // namespace

std::optional<std::string_view> Challenge::param(std::string_view key) const {
  for (const auto& [name, value] : params) {
    if (name == key) return value;
  }
  return std::nullopt;
}

void parse_challenges(std::string_view value, std::vector<Challenge>& challenges) {
  for (std::string_view raw : split_outside_quotes(value)) {
    const std::string_view piece = text::trim(raw);
    if (piece.empty()) continue;
    const std::size_t space = text::find_white_space(piece);
    const std::string_view first_word = piece.substr(0, space);
    if (first_word.find('=') != std::string_view::npos) {
      if (!challenges.empty()) challenges.back().params.push_back(parse_param(piece));
      continue;
    }
    Challenge challenge{scheme_of(first_word), std::string(first_word), {}};
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : text::trim(piece.substr(space));
    if (!rest.empty()) challenge.params.push_back(parse_param(rest));
    challenges.push_back(std::move(challenge));
  }
}

std::optional<Challenge> choose_challenge(const std::vector<Challenge>& challenges,
                                          const TransportCapabilities& capabilities) {
  const bool transport_answers = capabilities.has(TransportCapabilities::kChallengeFilter);
  const Challenge* best = nullptr;
  for (const Challenge& challenge : challenges) {
    const auto scheme = challenge.scheme;
    if (transport_answers && (scheme == ChallengeScheme::Basic || scheme == ChallengeScheme::Digest ||
                              scheme == ChallengeScheme::Ntlm || scheme == ChallengeScheme::Negotiate)) {
      continue;
    }
    if (!best || preference(scheme) >= preference(best->scheme)) best = &challenge;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::vector<Challenge> response_challenges(const HeaderList& headers, bool proxy) {
  const std::string_view name = proxy ? "proxy-authenticate" : "www-authenticate";
  std::vector<Challenge> challenges;
  for (const Header& header : headers) {
    if (header_name_equals(header.name, name)) parse_challenges(header.value, challenges);
  }
  return challenges;
}

}  // namespace orv_part_http::client
