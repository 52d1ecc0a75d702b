#pragma once
// A loopback HTTP/2 server over TLS of the test's own, answering request
// streams in the order they open: the n-th request of the server gets the
// frames the test's script gives for n (counted from 0), written as they
// are, so that a test can send frames no real server would.

#include <openssl/ssl.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/testing/loopback_acceptor.hpp"

namespace orv_part_http::transport::testing {

class H2ScriptedServer {
 public:
  // The frames answering request `n`, which came on stream `stream`.
  using Script = std::function<std::string(int n, std::uint32_t stream)>;

  static constexpr std::uint8_t kData = 0, kHeaders = 1, kSettings = 4, kGoAway = 7;
  static constexpr std::uint8_t kEndStream = 1, kAck = 1, kEndHeaders = 4;

  // One frame: its 9-byte head and `payload`.
  static std::string frame(std::uint8_t type, std::uint8_t flags, std::uint32_t stream, std::string_view payload) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string out = {static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size),
                       static_cast<char>(type),       static_cast<char>(flags),     static_cast<char>(stream >> 24),
                       static_cast<char>(stream >> 16), static_cast<char>(stream >> 8), static_cast<char>(stream)};
    return out + std::string(payload);
  }
  // A whole answer of status 200 (the static table's entry 8) with `body`.
  static std::string answer(std::uint32_t stream, std::string_view body) {
    return frame(kHeaders, kEndHeaders, stream, "\x88") + frame(kData, kEndStream, stream, body);
  }

  H2ScriptedServer(Script script, const std::string& certificate, const std::string& key) : script_(std::move(script)) {
    std::signal(SIGPIPE, SIG_IGN);  // a write to a connection the client closed fails instead
    tls_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(tls_, certificate.c_str());
    SSL_CTX_use_PrivateKey_file(tls_, key.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_set_alpn_select_cb(
        tls_,
        [](SSL*, const unsigned char** out, unsigned char* out_size, const unsigned char* offered, unsigned int size,
           void*) {
          static const unsigned char h2[] = {2, 'h', '2'};
          unsigned char* chosen = nullptr;
          if (SSL_select_next_proto(&chosen, out_size, h2, sizeof h2, offered, size) != OPENSSL_NPN_NEGOTIATED) {
            return SSL_TLSEXT_ERR_ALERT_FATAL;
          }
          *out = chosen;
          return SSL_TLSEXT_ERR_OK;
        },
        nullptr);
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  ~H2ScriptedServer() {
    acceptor_.stop();
    SSL_CTX_free(tls_);
  }

  std::string origin() const { return fmt::format("https://127.0.0.1:{}", acceptor_.port()); }

 private:
  static bool read_exactly(SSL* ssl, std::size_t size, std::string& out) {
    out.resize(size);
    for (std::size_t at = 0; at < size;) {
      const int n = SSL_read(ssl, out.data() + at, static_cast<int>(size - at));
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  static bool write(SSL* ssl, const std::string& bytes) {
    return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  }

  void serve(int fd) {
    SSL* ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    std::string preface, head, payload;
    bool going = SSL_accept(ssl) == 1 && read_exactly(ssl, 24, preface) && write(ssl, frame(kSettings, 0, 0, ""));
    while (going && read_exactly(ssl, 9, head)) {
      const std::size_t size = (std::uint8_t(head[0]) << 16) | (std::uint8_t(head[1]) << 8) | std::uint8_t(head[2]);
      const auto type = static_cast<std::uint8_t>(head[3]);
      const auto flags = static_cast<std::uint8_t>(head[4]);
      const std::uint32_t stream = ((std::uint8_t(head[5]) & 0x7f) << 24) | (std::uint8_t(head[6]) << 16) |
                                   (std::uint8_t(head[7]) << 8) | std::uint8_t(head[8]);
      if (!read_exactly(ssl, size, payload) || type == kGoAway) break;
      if (type == kSettings && !(flags & kAck)) going = write(ssl, frame(kSettings, kAck, 0, ""));
      if (type == kHeaders) {
        int n;
        {
          std::lock_guard lock(mutex_);
          n = requests_++;
        }
        going = write(ssl, script_(n, stream));
      }
    }
    SSL_free(ssl);
  }

  Script script_;
  SSL_CTX* tls_ = nullptr;
  std::mutex mutex_;
  int requests_ = 0;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

}  // namespace orv_part_http::transport::testing
