#include "connection_sockets.hpp"

#include <openssl/ssl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace orv_winhttp_module {
namespace {

// The sockets the engines' connections are open on, to find the one a
// transfer is about to send on: the transfer knows only its addresses then.
struct OpenSockets {
  std::mutex mutex;
  std::vector<curl_socket_t> sockets;
};
OpenSockets& open_sockets() {
  static OpenSockets* sockets = new OpenSockets;  // used by connections closed as the process ends
  return *sockets;
}

// Whether `address` is `end`. Connections to different hosts may share both
// port numbers (the system may give connections to different peers the same
// local port), so the addresses count too.
bool is_endpoint(const sockaddr_storage& address, const Endpoint& end) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    in_addr wanted{};
    return ntohs(v4.sin_port) == end.port && end.address && ::inet_pton(AF_INET, end.address, &wanted) == 1 &&
           wanted.s_addr == v4.sin_addr.s_addr;
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    in6_addr wanted{};
    return ntohs(v6.sin6_port) == end.port && end.address && ::inet_pton(AF_INET6, end.address, &wanted) == 1 &&
           std::memcmp(&wanted, &v6.sin6_addr, sizeof wanted) == 0;
  }
  return false;
}

// The open socket from `local` to `peer`.
std::optional<curl_socket_t> socket_between(const Endpoint& local, const Endpoint& peer) {
  OpenSockets& open = open_sockets();
  std::lock_guard lock(open.mutex);
  for (curl_socket_t socket : open.sockets) {
    sockaddr_storage local_address{}, peer_address{};
    socklen_t local_size = sizeof local_address, peer_size = sizeof peer_address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local_address), &local_size) == 0 &&
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer_address), &peer_size) == 0 &&
        is_endpoint(local_address, local) && is_endpoint(peer_address, peer)) {
      return socket;
    }
  }
  return std::nullopt;
}

}  // namespace

// Each connection's socket is made close-on-exec as it is made: a program
// the application starts (a browser opening a link) must not inherit the
// application's connections, keep them open after they are closed here, or
// write on them.
curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int on_socket_opened(void*, curl_socket_t socket, curlsocktype) {
  OpenSockets& open = open_sockets();
  std::lock_guard lock(open.mutex);
  open.sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int on_socket_closing(void*, curl_socket_t socket) {
  {
    OpenSockets& open = open_sockets();
    std::lock_guard lock(open.mutex);
    std::erase(open.sockets, socket);
  }
  return ::close(socket);
}

bool holds_unasked_bytes(CURL* easy, const Endpoint& local, const Endpoint& peer) {
  long connects = 1;
  if (curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects > 0) return false;
  const std::optional<curl_socket_t> socket = socket_between(local, peer);
  if (!socket) return false;
  curl_tlssessioninfo* tls = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &tls) == CURLE_OK && tls && tls->internals) {
    SSL* ssl = static_cast<SSL*>(tls->internals);
    const unsigned char* protocol = nullptr;
    unsigned int length = 0;
    SSL_get0_alpn_selected(ssl, &protocol, &length);
    if (length == 2 && std::memcmp(protocol, "h2", 2) == 0) return false;
    if (SSL_pending(ssl) > 0) return true;
  }
  pollfd ready{*socket, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

}  // namespace orv_winhttp_module
