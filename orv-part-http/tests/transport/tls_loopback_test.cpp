// TLS through the platform transport: certificate checks (always on; the
// tests trust only their own authority), client identities and HTTP/2.

#include <fmt/format.h>

#include <fstream>

#include "client/fake_transport.hpp"
#include "loopback_fixture.hpp"
#include "orv/http/client/client.hpp"

namespace orv_part_http::transport::testing {
namespace {

using orv_winhttp::testing::ServerProcess;

// Adds one helper to the loopback fixture. The certificates, keys and PKCS #12 blocks that the
// tests below hand out come from its pki_, and controls() maps test host names and reports what
// was sent.
class TlsLoopbackTest : public LoopbackTest {
 protected:
  // Copies the block into shared immutable bytes and checks nothing, so a bad block or a wrong
  // password shows only in the failure of a request made with these settings.
  static client::TransportSettings with_identity(const std::vector<std::uint8_t>& pkcs12, std::string password) {
    client::TransportSettings settings;
    settings.client_identity =
        client::ClientIdentity{std::make_shared<const client::Bytes>(pkcs12.begin(), pkcs12.end()), std::move(password)};
    return settings;
  }
};

// One transport serves every row, while each row has a server of its own with the named
// certificate. An outcome kept from one row and applied to the next would therefore show as a
// wrong failure.
TEST_F(TlsLoopbackTest, ServerCertificatesAreChecked) {
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  for (const auto& c : kPeerChecks) {
    SCOPED_TRACE(fmt::format("{} as {}", c.certificate, c.host));
    ServerProcess server;
    start_server(server, c.certificate);
    // The name in the URL is what the certificate is checked against, so it has to stay in the
    // URL. The mapping only sends its connection to the loopback server, and must be in place
    // before the request.
    controls().map_host(c.host, "127.0.0.1");
    auto sink = run(*transport, get(fmt::format("https://{}:{}/bytes/1000", c.host, server.port())));
    EXPECT_EQ(sink->failure(), c.failure);
    // c.failure is a C string, so this asks whether it is empty: "" means the check passes and a
    // body must have arrived.
    if (!*c.failure) {
      EXPECT_TRUE(sink->body() == pattern(1000));
    }
  }
}

// The first server's certificate is accepted in all rows, so a TLS failure can only come from the
// second hop. The "server" row shows this best: the certificate accepted on the first hop is
// refused when the redirect leads to a.example.test.
TEST_F(TlsLoopbackTest, ARedirectToAnotherHostIsCheckedAgainstThatHostsCertificate) {
  ServerProcess first;
  start_server(first, "server");
  auto http = client_over(WinHttpTransport::create(client::TransportSettings{}));
  // A failure of "" means the redirect is followed.
  const PeerCheck cases[] = {
      {"wildcard", "a.example.test", ""},
      {"server", "a.example.test", "TLS failure: winhttp secure failure 12038"},
      {"unknown-ca", "127.0.0.1", "TLS failure: winhttp secure failure 12045"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} as {}", c.certificate, c.host));
    ServerProcess second;
    start_server(second, c.certificate);
    controls().map_host(c.host, "127.0.0.1");
    const std::string target = fmt::format("https://{}:{}/bytes/5", c.host, second.port());
    auto future = http.send(client::HttpRequest::get(first.origin("https") + "/redirect-to/" + target));
    auto response = client::testing::wait_for(future);
    EXPECT_EQ(response ? "" : response.error().message(), c.failure);
    if (response) {
      // The response must name the target, not the address first asked for, which shows that the
      // redirect was followed.
      EXPECT_EQ(response->url, target);
      EXPECT_EQ(client::testing::body_text(*response), pattern(5));
    }
  }
}

// The environment belongs to the whole process, so the proxy variables are saved first, changed
// for the transfers, and put back at the end for later tests.
TEST_F(TlsLoopbackTest, ThroughATunnellingProxyTheServerIsCheckedAndItsOwnAnswerArrives) {
  ServerProcess proxy;
  ASSERT_TRUE(proxy.start({orv_winhttp::testing::kPython,
                           (orv_winhttp::testing::server_scripts() / "connect_proxy.py").string()}));
  // The engine takes its proxy from the environment when a transfer starts.
  const auto kept = [](const char* name) -> std::optional<std::string> {
    // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // gives. No value means the variable was not set, which differs from one set to "".
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> proxy_before = kept("https_proxy");
  const std::optional<std::string> bypass_before = kept("no_proxy");
  // Both spellings are saved and then cleared: an inherited bypass list that covers the test's
  // hosts would send the transfers straight to the server, and the rows would pass without a
  // tunnel.
  const std::optional<std::string> upper_bypass_before = kept("NO_PROXY");
  ::setenv("https_proxy", proxy.origin("http").c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // A failure of "" means the server's own head arrives.
  const PeerCheck cases[] = {
      {"server", "127.0.0.1", ""},
      {"wildcard", "a.example.test", ""},
      {"wrong-name", "127.0.0.1", "TLS failure: winhttp secure failure 12038"},
      {"unknown-ca", "127.0.0.1", "TLS failure: winhttp secure failure 12045"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} as {}", c.certificate, c.host));
    ServerProcess server;
    start_server(server, c.certificate);
    controls().map_host(c.host, "127.0.0.1");
    auto transport = WinHttpTransport::create(client::TransportSettings{});
    auto sink = run(*transport, get(fmt::format("https://{}:{}/redirect", c.host, server.port())));
    EXPECT_EQ(sink->failure(), c.failure);
    // A refused certificate ends the exchange before any head, so there is nothing more to examine
    // in this row.
    if (*c.failure) continue;
    const auto head = sink->first<client::HeadEvent>();
    ASSERT_TRUE(head);
    // The redirect is reported as it came, not followed, at the transport's level. Its status and
    // Location can only be the server's, and X-Proxy must be absent because the head of the
    // tunnel's own reply is not the answer.
    EXPECT_EQ(head->status, 302);
    EXPECT_THAT(head->headers, ::testing::Contains(client::Header{"Location", "/bytes/5"}));
    EXPECT_THAT(head->headers, ::testing::Not(::testing::Contains(client::Header{"X-Proxy", "tunnel"})));
  }
  // A variable that was unset before is removed again, since setting it to "" would leave it
  // present.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  };
  restore("https_proxy", proxy_before);
  restore("no_proxy", bypass_before);
  restore("NO_PROXY", upper_bypass_before);
}

// The same server is asked twice, with and without an identity, so the second failure comes from
// the missing certificate alone.
TEST_F(TlsLoopbackTest, AClientCertificateIsPresentedWhenTheServerDemandsOne) {
  if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "no /usr/bin/openssl (scripts/setup installs it)";
  const orv::testing::ReservedLoopbackPort reserved;
  // The port must be known before the server starts: it goes both on the command line and to
  // start().
  const int port = orv_winhttp::testing::port_of(reserved);
  ServerProcess server;
  // With a capital V, -Verify makes openssl refuse a client that sends no certificate, where
  // -verify would only ask for one. -CAfile names the authority it must chain to, and -www answers
  // requests with a status page, hence the 200 below.
  ASSERT_TRUE(server.start({"/usr/bin/openssl", "s_server", "-accept", std::to_string(port), "-cert",
                            pki_->path("server.pem"), "-key", pki_->path("server.key"), "-CAfile",
                            pki_->path("ca.pem"), "-Verify", "1", "-www", "-quiet"},
                           port))
      << "openssl s_server did not start";
  const std::string url = server.origin("https") + "/";

  auto with = WinHttpTransport::create(with_identity(pki_->client_p12(), "secret"));
  auto presented = run(*with, get(url));
  EXPECT_EQ(presented->failure(), "");
  const auto presented_head = presented->first<client::HeadEvent>();
  ASSERT_TRUE(presented_head);
  EXPECT_EQ(presented_head->status, 200);
  EXPECT_THAT(controls().take_sent(), ::testing::HasSubstr("client_cert=1"));

  auto without = WinHttpTransport::create(client::TransportSettings{});
  EXPECT_EQ(run(*without, get(url))->failure(), "TLS failure: winhttp secure failure 12044");
}

TEST_F(TlsLoopbackTest, Http2IsUsedWhenTheServerOffersIt) {
  const char* nghttpd = "/usr/sbin/nghttpd";
  if (!std::filesystem::exists(nghttpd)) GTEST_SKIP() << "no " << nghttpd << " (scripts/setup installs nghttp2-server)";
  const auto docroot = std::filesystem::path(pki_->path("docroot"));
  std::filesystem::create_directories(docroot);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the server can serve it.
  std::ofstream(docroot / "a.bin", std::ios::binary) << pattern(100000);
  const orv::testing::ReservedLoopbackPort reserved;
  const int port = orv_winhttp::testing::port_of(reserved);
  ServerProcess server;
  // nghttpd takes the port, the key and the certificate by position, in that order.
  ASSERT_TRUE(server.start({nghttpd, "-d", docroot.string(), std::to_string(port), pki_->path("server.key"),
                            pki_->path("server.pem")},
                           port))
      << "nghttpd did not start";
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  auto sink = run(*transport, get(server.origin("https") + "/a.bin"));
  EXPECT_EQ(sink->failure(), "");
  EXPECT_TRUE(sink->body() == pattern(100000));
  const auto metrics = sink->first<client::MetricsEvent>();
  ASSERT_TRUE(metrics);
  // The body would match over HTTP/1.1 as well; only the reported protocol tells that HTTP/2 was
  // used.
  EXPECT_EQ(metrics->metrics.protocol, "h2");
}

// The requests use plain http, so no handshake ever needs the identity. An identity that cannot be
// used fails them all the same, with its own message.
TEST_F(TlsLoopbackTest, ClientIdentitiesAreReadOnceAndTheirFailuresKept) {
  const std::vector<std::uint8_t> garbage = {1, 2, 3};
  const struct {
    const char* name;
    client::TransportSettings settings;
    const char* failure;  // of a request to an unreachable port; "" when the identity was read
  } cases[] = {
      {"right password", with_identity(pki_->client_p12(), "secret"), ""},
      {"empty password, block without one", with_identity(pki_->client_p12_without_password(), ""), ""},
      {"certificate without key", with_identity(pki_->certificate_only_p12(), "secret"), ""},
      {"key without certificate", with_identity(pki_->key_only_p12(), "secret"),
       "TLS failure: the client identity holds no certificate"},
      {"wrong password", with_identity(pki_->client_p12(), "wrong"),
       "TLS failure: the client identity could not be read (86)"},
      {"not a PKCS #12 block", with_identity(garbage, ""),
       "TLS failure: the client identity could not be read (2148081666)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto transport = WinHttpTransport::create(c.settings);
    // Nothing listens on this port, so a request that gets past the identity ends in "connection
    // failed". The "right password" row, whose failure is "", expects exactly that.
    const orv::testing::ReservedLoopbackPort refused;
    const std::string failure =
        run(*transport, get(fmt::format("http://127.0.0.1:{}/", orv_winhttp::testing::port_of(refused))))->failure();
    EXPECT_EQ(failure, *c.failure ? std::string(c.failure) : std::string("connection failed"));
  }
}

// Functions count in groups. Hiding CertCloseStore alone costs the same as hiding crypt32.dll:
// entry 8 goes and requests with an identity fail. Hiding one WebSocket function costs 12 and 14
// but leaves requests working, and without WinHttpSetStatusCallback no entry is left.
TEST_F(TlsLoopbackTest, MissingLibrariesShowInCapabilitiesAndRequests) {
  const struct {
    const char* hidden;
    std::vector<unsigned> entries;
    const char* failure;  // of a request with a client identity
  } cases[] = {
      {"", {1, 2, 3, 4, 8, 11, 12, 14}, "connection failed"},
      {"WinHttpWebSocketQueryCloseStatus", {1, 2, 3, 4, 8, 11}, "connection failed"},
      {"CertCloseStore", {1, 2, 3, 4, 11, 12, 14}, "not supported on this platform"},
      {"crypt32.dll", {1, 2, 3, 4, 11, 12, 14}, "not supported on this platform"},
      {"WinHttpSetStatusCallback", {}, "not supported on this platform"},
      {"winhttp.dll", {}, "not supported on this platform"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden);
    orv_winhttp::Loader loader;
    // The first row hides nothing and gives the full set the others are compared with.
    if (*c.hidden) loader.hide(c.hidden);
    const WinHttpFunctions functions = load_winhttp_functions(loader);
    const CertFunctions certificates = load_cert_functions(loader);
    client::TransportCapabilities expected;
    for (unsigned entry : c.entries) expected.set(entry);
    // A transport is made even when functions are absent; the lack is reported by its capabilities
    // and by each request.
    auto transport = WinHttpTransport::create(with_identity(pki_->client_p12(), "secret"), functions, certificates);
    EXPECT_EQ(transport->capabilities(), expected);
    const orv::testing::ReservedLoopbackPort refused;
    const std::string url = fmt::format("http://127.0.0.1:{}/", orv_winhttp::testing::port_of(refused));
    EXPECT_EQ(run(*transport, get(url))->failure(), c.failure);
    // Without an identity the certificate store is not needed.
    auto plain = WinHttpTransport::create(client::TransportSettings{}, functions, certificates);
    // In the CertCloseStore row the request with an identity is unsupported, but this one reaches
    // the port and gets "connection failed". Only rows without the WinHTTP functions fail both
    // ways.
    EXPECT_EQ(run(*plain, get(url))->failure(), functions.present() ? "connection failed" : c.failure);
  }
}

}  // namespace
}  // namespace orv_part_http::transport::testing
