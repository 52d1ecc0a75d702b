// Splitting URLs, opening requests with the transport's fixed options,
// attaching callback contexts and mapping the platform's error codes.

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "orv/base/ascii.hpp"
#include "orv/base/number.hpp"
#include "transport/winhttp_api.hpp"

namespace orv_part_http::transport {

bool set_dword_option(const WinHttpFunctions& functions, HINTERNET handle, DWORD option, DWORD value) {
  return functions.WinHttpSetOption(handle, option, &value, sizeof value) != 0;
}

std::expected<SplitUrl, HttpError> split_url(std::string_view url) {
  const auto bad = [&] { return std::unexpected(HttpError::bad_url(std::string(url))); };
  SplitUrl out;
  std::string_view rest;
  static constexpr std::pair<std::string_view, bool> kSchemes[] = {
      {"https://", true}, {"wss://", true}, {"http://", false}, {"ws://", false}};
  bool known = false;
  for (const auto& [prefix, secure] : kSchemes) {
    if (orv::ascii::starts_with_ignoring_case(url, prefix)) {
      rest = url.substr(prefix.size());
      out.secure = secure;
      known = true;
      break;
    }
  }
  if (!known) return bad();

  // A fragment right after the authority ends it too; it is never sent.
  const std::size_t cut = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, cut);
  if (cut == std::string_view::npos) out.path = "/";
  else if (rest[cut] != '/') out.path = "/" + std::string(rest.substr(cut));
  else out.path = std::string(rest.substr(cut));
  if (const std::size_t hash = out.path.find('#'); hash != std::string::npos) out.path.resize(hash);

  // The platform takes host and path as NUL-terminated texts and writes them
  // into the request line: a NUL would cut them short (another host or path
  // than the URL names), a control character or a space would break the line.
  const auto unsendable = [](std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
  };
  if (unsendable(authority) || unsendable(out.path)) return bad();
  if (authority.empty() || authority.find_first_of("@[") != std::string_view::npos) return bad();
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) {
    out.host = std::string(authority);
    out.port = out.secure ? 443 : 80;
    return out;
  }
  out.host = std::string(authority.substr(0, colon));
  const auto port = orv::number::parse_int<std::uint16_t>(authority.substr(colon + 1), true);
  if (!port) return bad();
  out.port = *port;
  return out;
}

int timeout_milliseconds(Duration timeout) {
  constexpr std::int64_t kMaximum = std::numeric_limits<std::int32_t>::max();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const std::int64_t whole = seconds.count();
  const std::int64_t millis_part = (timeout - seconds).count() / 1'000'000;
  std::int64_t millis;
  if (whole > kMaximum / 1000) millis = kMaximum;
  else millis = whole * 1000 + millis_part;
  return static_cast<int>(std::clamp<std::int64_t>(millis, 1, kMaximum));
}

HttpError map_winhttp_error(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return HttpError::timed_out();
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return HttpError::bad_url(fmt::format("winhttp {}", code));
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return HttpError::resolve_failed();
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return HttpError::cancelled();
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return HttpError::connect_failed();
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_FAILURE:
      return HttpError::tls(fmt::format("winhttp secure failure {}", code));
    default:
      return HttpError::transport(fmt::format("winhttp error {}", code));
  }
}

HttpError last_winhttp_error() { return map_winhttp_error(orv_winhttp::GetLastError()); }

std::expected<OpenedRequest, HttpError> open_request(const WinHttpSession& session,
                                                     const ClientCertificate* identity,
                                                     std::string_view method, std::string_view url,
                                                     const HeaderList& headers, Duration timeout) {
  auto split = split_url(url);
  if (!split) return std::unexpected(std::move(split.error()));
  // The platform splits the header text at line breaks: a header the
  // exchange did not check (a WebSocket upgrade's) must not add others.
  if (auto refused = client::unsendable_header_message(headers)) {
    return std::unexpected(HttpError::transport(std::move(*refused)));
  }
  const WinHttpFunctions& f = session.functions();

  const std::u16string host = to_wide(split->host);
  HINTERNET connection = f.WinHttpConnect(session.handle(), host.c_str(), split->port, 0);
  if (!connection) return std::unexpected(last_winhttp_error());
  const std::u16string verb = to_wide(method);
  const std::u16string path = to_wide(split->path);
  HINTERNET request = f.WinHttpOpenRequest(connection, verb.c_str(), path.c_str(), nullptr, nullptr, nullptr,
                                           split->secure ? WINHTTP_FLAG_SECURE : 0);
  if (!request) {
    HttpError error = last_winhttp_error();
    f.WinHttpCloseHandle(connection);
    return std::unexpected(std::move(error));
  }
  const auto fail = [&](HttpError error) {
    f.WinHttpCloseHandle(request);
    f.WinHttpCloseHandle(connection);
    return std::unexpected(std::move(error));
  };

  const int millis = timeout_milliseconds(timeout);
  f.WinHttpSetTimeouts(request, millis, millis, millis, millis);
  // The exchange follows redirects and keeps cookies itself: a platform that
  // did either behind its back would skip the exchange's checks, so a
  // failure to switch them off fails the request.
  if (!set_dword_option(f, request, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER) ||
      !set_dword_option(f, request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)) {
    return fail(last_winhttp_error());
  }
  if (identity) {
    f.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                       const_cast<CERT_CONTEXT*>(identity->context()), sizeof(CERT_CONTEXT));
  } else {
    f.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, WINHTTP_NO_CLIENT_CERT_CONTEXT, 0);
  }
  if (!headers.empty()) {
    std::string text;
    for (const client::Header& header : headers) text += header.name + ": " + header.value + "\r\n";
    const std::u16string wide = to_wide(text);
    if (!f.WinHttpAddRequestHeaders(request, wide.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD)) {
      return fail(last_winhttp_error());
    }
  }
  return OpenedRequest{connection, request};
}

std::expected<CallbackContext*, HttpError> set_context(const WinHttpFunctions& functions, HINTERNET handle,
                                                       CallbackContext context) {
  auto* record = new CallbackContext(std::move(context));
  DWORD_PTR value = reinterpret_cast<DWORD_PTR>(record);
  if (!functions.WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value)) {
    HttpError error = last_winhttp_error();
    delete record;
    return std::unexpected(std::move(error));
  }
  return record;
}

std::expected<ResponseHead, HttpError> query_head(const WinHttpFunctions& f, HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!f.WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                             &size, nullptr)) {
    return std::unexpected(last_winhttp_error());
  }
  ResponseHead head;
  head.status = status > 65535 ? 0 : static_cast<std::uint16_t>(status);
  DWORD bytes = 0;
  f.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &bytes, nullptr);
  if (bytes > 0) {
    std::u16string text((bytes + 1) / 2, u'\0');
    DWORD capacity = static_cast<DWORD>(text.size() * 2);
    if (f.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, text.data(), &capacity,
                              nullptr)) {
      text.resize(std::min<std::size_t>(capacity / 2, text.size()));
      head.headers = parse_header_text(from_wide(text));
    }
  }
  return head;
}

HeaderList parse_header_text(std::string_view text) {
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  HeaderList headers;
  bool after_header = false;
  // The status line is no field, even when its reason phrase holds a colon.
  if (text.starts_with("HTTP/")) {
    const std::size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (after_header && (line.starts_with(' ') || line.starts_with('\t'))) {
      // An obsolete line fold: the value goes on, the fold reading as one space.
      std::string& value = headers.back().value;
      if (const std::string_view more = trim(line); !more.empty()) value.append(value.empty() ? "" : " ").append(more);
      continue;
    }
    const std::size_t colon = line.find(':');
    after_header = colon != std::string_view::npos;
    if (!after_header) continue;
    headers.push_back({std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return headers;
}

}  // namespace orv_part_http::transport
