// Requests of one session one after another, on the connections it keeps
// for reuse: whatever the previous reply left on its connection never
// becomes the next request's answer.

#include <fmt/format.h>

#include "loopback_fixture.hpp"
#include "scripted_server.hpp"

namespace orv_part_http::transport::testing {
namespace {

using namespace std::chrono_literals;
using After = ScriptedConnections::After;

class ReusedConnectionTest : public LoopbackTest {};

// A first reply and what its connection holds past its end.
struct LeftOver {
  const char* label;
  const char* method;
  std::string reply;  // the first reply, as the server writes it
  std::string extra;  // written after it, in a later piece
  std::string body;   // what the first request must get
};

TEST_F(ReusedConnectionTest, BytesPastTheEndOfAReplyAreNeverTheNextAnswer) {
  const std::string forged = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
  const LeftOver cases[] = {
      {"past its length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", forged, "first"},
      {"past its length, in the same write", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst" + forged, "",
       "first"},
      {"past its last chunk", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n0\r\n\r\n",
       forged, "first"},
      {"a body after a 204", "GET", "HTTP/1.1 204 No Content\r\n\r\n", forged, ""},
      {"a body after a 304", "GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 6\r\n\r\n", forged, ""},
      {"a body after the answer to a HEAD", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", forged, ""},
  };
  for (const LeftOver& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedConnections server([&](const ScriptedConnections::Seen& seen) {
      if (seen.target == "/first") {
        ScriptedConnections::Answer answer{{{c.reply, 100ms}}};
        if (!c.extra.empty()) answer.pieces.push_back({c.extra});
        return answer;
      }
      return ScriptedConnections::Answer{{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"}}};
    });
    auto transport = WinHttpTransport::create(client::TransportSettings{});
    client::TransportRequest first = get(server.origin() + "/first");
    first.method = c.method;
    auto one = run(*transport, std::move(first));
    EXPECT_EQ(one->failure(), "");
    EXPECT_EQ(one->body(), c.body);
    // The extra bytes have arrived before the next request starts.
    std::this_thread::sleep_for(300ms);
    auto two = run(*transport, get(server.origin() + "/second"));
    EXPECT_EQ(two->failure(), "");
    EXPECT_EQ(two->body(), "second");
    transport.reset();
    EXPECT_TRUE(server.wait_all_closed());
  }
}

}  // namespace
}  // namespace orv_part_http::transport::testing
