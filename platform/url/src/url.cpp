/*
 * Reads absolute and relative URL text into its parts and writes them back in one canonical form.
 * Url::parse runs the parser without a base, and Url::join hands it the current URL as the base
 * for whatever the reference leaves out. The parser cleans the text, walks it through a state
 * machine that stores each component already encoded, and gives hosts to parse_host. Once it
 * succeeds, rebuild_href joins the parts into href_, the text that href() returns and that
 * equality compares.
 */
#include "orv/url/url.hpp"

#include <fmt/format.h>

#include "orv/base/ascii.hpp"
#include "percent_encoding.hpp"

namespace orv_url {

using detail::EncodeSet;
using detail::percent_encode_into;

namespace {

using orv::ascii::equals_ignoring_case;
using orv::ascii::lower;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The escaped spellings have to be matched because the path encoder leaves "%" alone, so "%2e"
// reaches this test undecoded.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// "C:" or "C|": a letter and a colon or bar, which begins a file path on
// Windows and is kept through ".." and relative references.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
// "C:", "C:/x", "C|?q", but not "C:x": the text starts a path with a drive.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string clean_input(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

}  // namespace

std::string UrlError::message() const { return fmt::format("invalid URL \"{}\": {}", input, reason); }

// Compares exact lower case; the parser lowers the scheme before it asks.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// "file" is special but has no default port, so an empty result doesn't mean the scheme is not
// special.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// The URL reading state machine, one pass over the cleaned input.
class UrlParser {
 public:
  // Keeps only a view of the text and a pointer to the base, so both must outlive run(). A null
  // base means that relative text is refused.
  UrlParser(std::string_view original, const Url* base) : original_(original), base_(base) {}

  std::expected<Url, UrlError> run() {
    input_ = clean_input(original_);
    // The error carries the text as it was given, before cleaning.
    if (auto error = parse(); !error.empty()) return std::unexpected(UrlError{std::string(original_), error});
    url_.rebuild_href();
    // Moves the result out, so a parser serves for one run.
    return std::move(url_);
  }

 private:
  enum class State {
    scheme_start, scheme, no_scheme, special_relative_or_authority, path_or_authority, relative,
    relative_slash, special_authority_slashes, special_authority_ignore_slashes, authority, host,
    port, file, file_slash, file_host, path_start, path, opaque_path, query, fragment,
  };

  char at(std::size_t i) const { return i < input_.size() ? input_[i] : '\0'; }
  // Separate from at(), whose NUL past the end could also be a real NUL inside the input.
  bool eof(std::size_t i) const { return i >= input_.size(); }
  // Depends on scheme_, so the answer is only meaningful once a state has set it.
  bool special() const { return is_special_scheme(url_.scheme_); }
  // The input from position i on.
  std::string_view from(std::size_t i) const {
    return i < input_.size() ? std::string_view(input_).substr(i) : std::string_view();
  }
  bool file_path_starts_with_drive() const {
    return url_.scheme_ == "file" && url_.path_segments_.size() == 1 &&
           is_normalized_windows_drive_letter(url_.path_segments_.front());
  }

  // ".." goes up one segment, but never above a file path's drive letter.
  void shorten_path() {
    if (file_path_starts_with_drive()) return;
    if (!url_.path_segments_.empty()) url_.path_segments_.pop_back();
  }

  // What ends the authority, the host and the port.
  bool ends_authority(char c, bool end) const {
    return end || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }

  // "?" begins the query and "#" the fragment; false for anything else.
  bool begins_query_or_fragment(char c, bool end, State& state) {
    if (end) return false;
    if (c == '?') {
      url_.query_ = std::string();
      state = State::query;
    } else if (c == '#') {
      url_.fragment_ = std::string();
      state = State::fragment;
    } else {
      return false;
    }
    return true;
  }

  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  // A reference without its own path starts from the base's path and query:
  // "?" replaces the query, "#" adds a fragment, anything else is a relative
  // path that replaces the base's last segment (a file path that names a
  // drive of its own replaces the base's whole path).
  void continue_from_base_path(char c, bool end, std::size_t& p, State& state) {
    url_.path_segments_ = base_->path_segments_;
    url_.query_ = base_->query_;
    if (end || begins_query_or_fragment(c, end, state)) return;
    url_.query_.reset();
    if (url_.scheme_ == "file" && starts_with_windows_drive_letter(from(p))) url_.path_segments_.clear();
    else shorten_path();
    state = State::path;
    // Steps back so that the path state reads this character as the first of the new segment.
    --p;
  }

  // Returns an error reason, or "" on success.
  std::string parse() {
    State state = State::scheme_start;
    std::string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    std::uint32_t port_value = 0;
    bool port_digits = false;
    // p also takes the value just past the last character, so that each state can finish its
    // component there. A state that wants its character handled by the next one decrements p; at
    // position 0 that wraps around, and the increment brings it back to 0.
    for (std::size_t p = 0;; ++p) {
      const char c = at(p);
      const bool end = eof(p);
      switch (state) {
        case State::scheme_start:
          if (!end && is_alpha(c)) {
            buffer.push_back(lower(c));
            state = State::scheme;
          } else {
            state = State::no_scheme;
            --p;
          }
          break;

        case State::scheme:
          if (!end && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
            buffer.push_back(lower(c));
          } else if (!end && c == ':') {
            url_.scheme_ = std::move(buffer);
            // A moved-from string has no guaranteed content, so it is cleared before it is used
            // again.
            buffer.clear();
            if (url_.scheme_ == "file") {
              state = State::file;
            } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
              // With a base of the same scheme, "http:x" is a relative path; without one, "x"
              // would be the host.
              state = State::special_relative_or_authority;
            } else if (special()) {
              state = State::special_authority_slashes;
            } else if (at(p + 1) == '/') {
              state = State::path_or_authority;
              ++p;
            } else {
              url_.opaque_path_ = std::string();
              state = State::opaque_path;
            }
          } else {
            buffer.clear();
            state = State::no_scheme;
            // What looked like a scheme was not one, as in "foo/bar", so the text is read again
            // from position 0 after the increment.
            p = static_cast<std::size_t>(-1);
          }
          break;

        case State::no_scheme:
          // An opaque path has no segments to resolve against, so with such a base only a fragment
          // is accepted: "#a" on "mailto:x" gives "mailto:x#a".
          if (!base_ || (base_->has_opaque_path() && c != '#')) return "missing scheme";
          if (base_->has_opaque_path() && c == '#') {
            url_.scheme_ = base_->scheme_;
            url_.opaque_path_ = base_->opaque_path_;
            url_.query_ = base_->query_;
            url_.fragment_ = std::string();
            state = State::fragment;
          } else if (base_->scheme_ != "file") {
            state = State::relative;
            --p;
          } else {
            state = State::file;
            --p;
          }
          break;

        case State::special_relative_or_authority:
          if (c == '/' && at(p + 1) == '/') {
            state = State::special_authority_ignore_slashes;
            ++p;
          } else {
            state = State::relative;
            --p;
          }
          break;

        case State::path_or_authority:
          if (c == '/') {
            state = State::authority;
          } else {
            state = State::path;
            --p;
          }
          break;

        case State::relative:
          // Has to come first, since special() below looks at this scheme to decide whether "\\"
          // counts as a slash.
          url_.scheme_ = base_->scheme_;
          if (!end && c == '/') {
            state = State::relative_slash;
          } else if (special() && !end && c == '\\') {
            state = State::relative_slash;
          } else {
            copy_authority_from_base();
            continue_from_base_path(c, end, p, state);
          }
          break;

        case State::relative_slash:
          // A second slash means the reference names its own host, as in "//h/x".
          if (special() && (c == '/' || c == '\\')) {
            state = State::special_authority_ignore_slashes;
          } else if (c == '/') {
            state = State::authority;
          } else {
            // A single slash, as in "/x", keeps the base's authority but drops its path and query.
            copy_authority_from_base();
            state = State::path;
            --p;
          }
          break;

        case State::special_authority_slashes:
          if (c == '/' && at(p + 1) == '/') {
            state = State::special_authority_ignore_slashes;
            ++p;
          } else {
            state = State::special_authority_ignore_slashes;
            --p;
          }
          break;

        case State::special_authority_ignore_slashes:
          if (end || (c != '/' && c != '\\')) {
            state = State::authority;
            --p;
          }
          break;

        case State::authority:
          if (!end && c == '@') {
            // An earlier "@" turns out to belong to the user info. For "a@b@h" the user name is
            // first "a", then "%40b" is appended, and "h" is left as the host.
            if (at_sign_seen) buffer.insert(0, "%40");
            at_sign_seen = true;
            for (char b : buffer) {
              // Only the first colon separates name from password; later ones are encoded, so
              // "u:p:q" has the password "p%3Aq".
              if (b == ':' && !password_token_seen) {
                password_token_seen = true;
                continue;
              }
              std::string& target = password_token_seen ? url_.password_ : url_.username_;
              percent_encode_into(target, std::string_view(&b, 1), EncodeSet::userinfo);
            }
            buffer.clear();
          } else if (ends_authority(c, end)) {
            if (at_sign_seen && buffer.empty()) return "missing host";
            p -= buffer.size() + 1;
            buffer.clear();
            state = State::host;
          } else {
            buffer.push_back(c);
          }
          break;

        case State::host:
          // Colons between brackets belong to an IPv6 address and don't start the port.
          if (!end && c == ':' && !inside_brackets) {
            if (buffer.empty()) return "missing host";
            auto host = parse_host(buffer, special());
            if (!host) return host.error();
            url_.host_ = std::move(*host);
            buffer.clear();
            state = State::port;
          } else if (ends_authority(c, end)) {
            // The path_start state needs to see the character that ended the host.
            --p;
            if (special() && buffer.empty()) return "missing host";
            if (buffer.empty()) {
              url_.host_ = EmptyHost{};
            } else {
              auto host = parse_host(buffer, special());
              if (!host) return host.error();
              url_.host_ = std::move(*host);
            }
            buffer.clear();
            state = State::path_start;
          } else {
            if (c == '[') inside_brackets = true;
            if (c == ']') inside_brackets = false;
            buffer.push_back(c);
          }
          break;

        case State::port:
          if (!end && is_digit(c)) {
            port_value = port_value * 10 + static_cast<std::uint32_t>(c - '0');
            port_digits = true;
            // Checked after each digit, so port_value gets no higher than 655359 and cannot
            // overflow.
            if (port_value > 65535) return "invalid port";
          } else if (ends_authority(c, end)) {
            if (port_digits) {
              if (default_port(url_.scheme_) == port_value) url_.port_.reset();
              else url_.port_ = static_cast<std::uint16_t>(port_value);
            }
            state = State::path_start;
            --p;
          } else {
            return "invalid port";
          }
          break;

        case State::file:
          // Needed when a relative reference arrives here through no_scheme, which leaves the
          // scheme unset.
          url_.scheme_ = "file";
          url_.host_ = EmptyHost{};
          if (!end && (c == '/' || c == '\\')) {
            state = State::file_slash;
          } else if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            continue_from_base_path(c, end, p, state);
          } else {
            state = State::path;
            --p;
          }
          break;

        case State::file_slash:
          if (!end && (c == '/' || c == '\\')) {
            state = State::file_host;
          } else {
            // "/x" against a file base keeps the base's host and drive.
            if (base_ && base_->scheme_ == "file") {
              url_.host_ = base_->host_;
              if (!starts_with_windows_drive_letter(from(p)) && !base_->path_segments_.empty() &&
                  is_normalized_windows_drive_letter(base_->path_segments_.front()))
                url_.path_segments_.push_back(base_->path_segments_.front());
            }
            state = State::path;
            --p;
          }
          break;

        case State::file_host:
          // A file URL has no user info or port here; a ":" or "@" in the buffer goes to
          // parse_host, which refuses it.
          if (end || c == '/' || c == '\\' || c == '?' || c == '#') {
            --p;
            if (is_windows_drive_letter(buffer)) {
              // "file://C:/": a drive, not a host; the buffer begins the path.
              state = State::path;
              break;
            }
            if (buffer.empty()) {
              url_.host_ = EmptyHost{};
            } else {
              auto host = parse_host(buffer, true);
              if (!host) return host.error();
              if (auto* d = std::get_if<Domain>(&*host); d && d->ascii == "localhost") host = EmptyHost{};
              url_.host_ = std::move(*host);
              buffer.clear();
            }
            state = State::path_start;
          } else {
            buffer.push_back(c);
          }
          break;

        case State::path_start:
          if (special()) {
            state = State::path;
            if (c != '/' && c != '\\') --p;
          } else if (!end && !begins_query_or_fragment(c, end, state)) {
            state = State::path;
            if (c != '/') --p;
          }
          break;

        case State::path:
          if (end || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
            const bool slash = c == '/' || (special() && c == '\\');
            if (is_double_dot(buffer)) {
              shorten_path();
              // A dot segment that ends the path names a directory, so an empty last segment keeps
              // the trailing slash: "/a/b/.." gives "/a/". Before a slash, the segment that
              // follows does this.
              if (!slash || end) url_.path_segments_.emplace_back();
            } else if (is_single_dot(buffer)) {
              if (!slash || end) url_.path_segments_.emplace_back();
            } else {
              // Only the first segment of a file path can be a drive; "C|" is stored as "C:" so
              // that later checks need to know one form.
              if (url_.scheme_ == "file" && url_.path_segments_.empty() && is_windows_drive_letter(buffer))
                buffer[1] = ':';
              url_.path_segments_.push_back(std::move(buffer));
            }
            buffer.clear();
            begins_query_or_fragment(c, end, state);
          } else {
            percent_encode_into(buffer, std::string_view(&input_[p], 1), EncodeSet::path);
          }
          break;

        case State::opaque_path:
          if (begins_query_or_fragment(c, end, state)) break;
          if (c == ' ' && (at(p + 1) == '?' || at(p + 1) == '#')) {
            // Encoded so that the path still ends in its space once the query
            // or fragment is dropped: reading trims trailing spaces.
            url_.opaque_path_->append("%20");
          } else if (!end) {
            percent_encode_into(*url_.opaque_path_, std::string_view(&input_[p], 1), EncodeSet::c0_control);
          }
          break;

        case State::query:
          if (end || c == '#') {
            // Encoded in one go when the query ends; a special scheme also escapes the apostrophe.
            percent_encode_into(*url_.query_, buffer,
                                special() ? EncodeSet::special_query : EncodeSet::query);
            buffer.clear();
            if (!end) {
              url_.fragment_ = std::string();
              state = State::fragment;
            }
          } else {
            buffer.push_back(c);
          }
          break;

        case State::fragment:
          // "#" is not in the fragment set, so "#a#b" has the fragment "a#b".
          if (!end) percent_encode_into(*url_.fragment_, std::string_view(&input_[p], 1), EncodeSet::fragment);
          break;
      }
      // A state that stepped back (p decremented) sees the same character
      // again; otherwise the end of input is seen once and the pass is over.
      if (p != static_cast<std::size_t>(-1) && p >= input_.size()) break;
    }
    return "";
  }

  std::string_view original_;
  const Url* base_;
  std::string input_;
  Url url_;
};

void Url::rebuild_href() {
  href_ = scheme_ + ":";
  if (host_) {
    href_ += "//";
    if (!username_.empty() || !password_.empty()) {
      href_ += username_;
      if (!password_.empty()) href_ += ":" + password_;
      href_ += "@";
    }
    href_ += serialize_host(*host_);
    if (port_) href_ += ":" + std::to_string(*port_);
  } else if (!opaque_path_ && path_segments_.size() > 1 && path_segments_.front().empty()) {
    href_ += "/.";  // keeps "//" at the start of a host-less path from reading as a host
  }
  href_ += path();
  if (query_) href_ += "?" + *query_;
  if (fragment_) href_ += "#" + *fragment_;
}

std::expected<Url, UrlError> Url::parse(std::string_view text) { return UrlParser(text, nullptr).run(); }

std::expected<Url, UrlError> Url::join(std::string_view reference) const {
  return UrlParser(reference, this).run();
}

std::string Url::host_text() const { return host_ ? serialize_host(*host_) : std::string(); }

std::optional<std::uint16_t> Url::port_or_default() const {
  return port_ ? port_ : default_port(scheme_);
}

std::string Url::path() const {
  if (opaque_path_) return *opaque_path_;
  std::string out;
  // Each segment brings its leading slash, so "a" and an empty segment give "/a/", and no segments
  // give "".
  for (const auto& segment : path_segments_) out += "/" + segment;
  return out;
}

std::string Url::path_and_query() const {
  std::string out = path();
  if (out.empty()) out = "/";
  if (query_) out += "?" + *query_;
  return out;
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

Origin Url::origin() const {
  // A blob URL belongs to the origin of the address its path names, when
  // that is a web address; it has no host of its own.
  if (scheme_ == "blob") {
    auto inner = Url::parse(path());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return Origin{};
  }
  // "file" is special but left out here, so file URLs get an opaque origin.
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" || scheme_ == "ftp")
    return Origin{false, scheme_, host_text(), port_};
  return Origin{};
}

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

bool Origin::same_as(const Origin& other) const {
  // An opaque origin does not even match itself. Ports compare directly because a default port is
  // stored as none on both sides.
  return !opaque && !other.opaque && scheme == other.scheme && host == other.host && port == other.port;
}

}  // namespace orv_url
