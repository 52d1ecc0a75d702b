#pragma once
// A loopback HTTP/1.1 server of the test's own: every request it reads, with
// the connection it came on, goes to the test's script, which gives the
// bytes to answer with (in pieces with pauses between them) and whether the
// server then closes the connection or stalls on it. Over TLS when given a
// certificate: each piece is then one write of application data (a record
// of its own), or a session ticket, a record that carries none.

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "orv/testing/loopback_acceptor.hpp"

namespace orv_part_http::transport::testing {

class ScriptedConnections {
 public:
  struct Seen {
    int connection = 0;  // counted from 1 in the order they were accepted
    std::string method;
    std::string target;
    std::string head;  // the request line and its fields, lower case
    std::string body;
  };
  struct Piece {
    std::string bytes;
    std::chrono::microseconds pause_after{0};
    bool ticket = false;  // over TLS, a new session ticket instead of the bytes
  };
  enum class After { KeepOpen, Close, Stall };
  struct Answer {
    std::vector<Piece> pieces;
    After after = After::KeepOpen;
  };
  using Script = std::function<Answer(const Seen&)>;
  // PEM files of the server's certificate and key.
  struct Tls {
    std::string certificate;
    std::string key;
  };

  explicit ScriptedConnections(Script script, std::optional<Tls> tls = std::nullopt) : script_(std::move(script)) {
    if (tls) {
      // A TLS write to a connection the client has closed fails instead of
      // ending the test program.
      std::signal(SIGPIPE, SIG_IGN);
      tls_ = SSL_CTX_new(TLS_server_method());
      SSL_CTX_use_certificate_chain_file(tls_, tls->certificate.c_str());
      SSL_CTX_use_PrivateKey_file(tls_, tls->key.c_str(), SSL_FILETYPE_PEM);
    }
    acceptor_.start([this](int fd, int connection) { serve(fd, connection); });
  }
  ~ScriptedConnections() {
    acceptor_.stop();
    SSL_CTX_free(tls_);
  }

  std::uint16_t port() const { return acceptor_.port(); }
  std::string origin() const { return fmt::format("{}://127.0.0.1:{}", tls_ ? "https" : "http", port()); }

  // Every request read so far, in order.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Waits (bounded) until an answer to a request for `target` has been
  // written whole.
  bool wait_answered(const std::string& target) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return std::ranges::find(answered_, target) != answered_.end(); });
  }
  std::size_t open_connections() { return acceptor_.open_connections(); }
  // Waits (bounded) until the server holds no connection open.
  bool wait_all_closed() { return acceptor_.wait_all_closed(); }

 private:
  // One accepted connection, plain or TLS.
  struct Channel {
    int fd;
    SSL* ssl = nullptr;
  };

  static bool fill(Channel& channel, std::string& buffer) {
    char data[65536];
    const long n = channel.ssl ? SSL_read(channel.ssl, data, sizeof data) : ::recv(channel.fd, data, sizeof data, 0);
    if (n <= 0) return false;
    buffer.append(data, static_cast<std::size_t>(n));
    return true;
  }
  static bool write(Channel& channel, const Piece& piece) {
    if (!channel.ssl) {
      return ::send(channel.fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) ==
             static_cast<ssize_t>(piece.bytes.size());
    }
    if (piece.ticket) return SSL_new_session_ticket(channel.ssl) == 1 && SSL_do_handshake(channel.ssl) == 1;
    return piece.bytes.empty() ||
           SSL_write(channel.ssl, piece.bytes.data(), static_cast<int>(piece.bytes.size())) ==
               static_cast<int>(piece.bytes.size());
  }
  static bool take_until(Channel& channel, std::string& buffer, std::string_view terminator, std::string& out) {
    std::size_t at;
    while ((at = buffer.find(terminator)) == std::string::npos) {
      if (!fill(channel, buffer)) return false;
    }
    out = buffer.substr(0, at + terminator.size());
    buffer.erase(0, at + terminator.size());
    return true;
  }
  static bool take_exactly(Channel& channel, std::string& buffer, std::size_t size, std::string& out) {
    while (buffer.size() < size) {
      if (!fill(channel, buffer)) return false;
    }
    out = buffer.substr(0, size);
    buffer.erase(0, size);
    return true;
  }

  // A body size as the client wrote it, blanks around it and the line's end
  // aside: digits in `base` up to the end or to one of `stops`. None for
  // anything else, which ends the connection rather than the test program.
  static std::optional<std::size_t> read_size(std::string_view text, int base, std::string_view stops) {
    if (text.ends_with("\r\n")) text.remove_suffix(2);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size, base);
    if (error != std::errc() || size > std::numeric_limits<std::size_t>::max() - 2) return std::nullopt;
    std::string_view rest(end, text.data() + text.size() - end);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.empty() && stops.find(rest.front()) == std::string_view::npos) return std::nullopt;
    return size;
  }

  static std::optional<Seen> read_request(Channel& channel, std::string& buffer) {
    std::string head;
    if (!take_until(channel, buffer, "\r\n\r\n", head)) return std::nullopt;
    Seen seen;
    const std::size_t space = head.find(' ');
    seen.method = head.substr(0, space);
    seen.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    std::ranges::transform(head, head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    seen.head = head;
    if (head.find("\r\ntransfer-encoding: chunked\r\n") != std::string::npos) {
      while (true) {
        std::string line, data;
        if (!take_until(channel, buffer, "\r\n", line)) return std::nullopt;
        const std::optional<std::size_t> size = read_size(line, 16, ";");
        if (!size || !take_exactly(channel, buffer, *size + 2, data)) return std::nullopt;
        if (*size == 0) break;
        seen.body += data.substr(0, *size);
      }
    } else if (const std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
      const std::string_view field(head.data() + at + 17, head.find("\r\n", at + 17) - at - 17);
      const std::optional<std::size_t> size = read_size(field, 10, "");
      if (!size || !take_exactly(channel, buffer, *size, seen.body)) return std::nullopt;
    }
    return seen;
  }

  void serve(int fd, int connection) {
    Channel channel{fd};
    if (tls_) {
      channel.ssl = SSL_new(tls_);
      SSL_set_fd(channel.ssl, fd);
      if (SSL_accept(channel.ssl) != 1) {
        SSL_free(std::exchange(channel.ssl, nullptr));
        ::shutdown(fd, SHUT_RDWR);  // the loop below reads nothing then
      }
    }
    std::string buffer;
    while (auto seen = read_request(channel, buffer)) {
      seen->connection = connection;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(*seen);
      }
      const Answer answer = script_(*seen);
      bool written = true;
      for (const Piece& piece : answer.pieces) {
        written = written && write(channel, piece);
        std::this_thread::sleep_for(piece.pause_after);
      }
      {
        std::lock_guard lock(mutex_);
        answered_.push_back(seen->target);
        changed_.notify_all();
      }
      if (answer.after == After::Stall) {
        while (fill(channel, buffer)) {
        }
      }
      if (!written || answer.after != After::KeepOpen) break;
    }
    // A TLS server closes with a close_notify, so that a reply read until the
    // connection closes is not taken for one cut short.
    if (channel.ssl) SSL_shutdown(channel.ssl);
    SSL_free(channel.ssl);
  }

  Script script_;
  SSL_CTX* tls_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Seen> seen_;
  std::vector<std::string> answered_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

}  // namespace orv_part_http::transport::testing
