#pragma once
// The sockets under the transfer library's connections: each made
// close-on-exec as it is made, and a kept one looked at before a request
// goes out on it.

#include <curl/curl.h>

namespace orv_winhttp_module {

// One end of a connection: its address as the engine writes it (an IPv4 or
// IPv6 address in text) and its port.
struct Endpoint {
  const char* address;
  int port;
};

// The transfer library's callbacks that open, note and close a
// connection's socket.
curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address);
int on_socket_opened(void*, curl_socket_t socket, curlsocktype);
int on_socket_closing(void*, curl_socket_t socket);

// Whether a kept connection the transfer `easy` is about to send on already
// holds bytes from the server: on HTTP/1.1 nothing may come between two
// answers, so those bytes (the excess of a reply longer than its framing, or
// the start of the connection's end) must not be read as this request's
// answer. A new connection and a multiplexed one are never held back.
bool holds_unasked_bytes(CURL* easy, const Endpoint& local, const Endpoint& peer);

}  // namespace orv_winhttp_module
