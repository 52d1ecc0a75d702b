// The public-suffix test of cookie domains, on the system's public suffix
// list. The list is loaded once per process; when no list can be read the
// library's built-in rules apply, and with neither, every name counts as a
// public suffix so that no domain cookie is accepted on a guess.

#include <libpsl.h>

#include <cstring>
#include <string>

#include "orv/http/client/cookie.hpp"

namespace orv_part_http::client {
namespace {

const psl_ctx_t* suffix_list() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

bool is_public_suffix(std::string_view domain) {
  std::string name(domain);
  const bool trailing_dot = !name.empty() && name.back() == '.';
  if (trailing_dot) name.pop_back();
  if (name.empty() || name.find('\0') != std::string::npos) return true;
  const psl_ctx_t* list = suffix_list();
  if (list == nullptr) return true;
  const char* suffix = psl_unregistrable_domain(list, name.c_str());
  if (suffix == nullptr) return false;
  std::size_t length = std::strlen(suffix);
  if (trailing_dot) length += 1;
  return length == domain.size();
}

std::string_view registrable_domain(std::string_view domain) {
  if (is_ip_literal(domain)) return domain;
  const std::string name(domain);
  const psl_ctx_t* list = suffix_list();
  if (list == nullptr || name.find('\0') != std::string::npos) return domain;
  const char* registrable = psl_registrable_domain(list, name.c_str());
  if (registrable == nullptr) return domain;
  return domain.substr(static_cast<std::size_t>(registrable - name.c_str()));
}

}  // namespace orv_part_http::client
