// Challenges, the Basic/Bearer/Digest header values and the credential cache.

#include <gtest/gtest.h>

#include "client/test_values.hpp"
#include "orv/http/client/authentication.hpp"

namespace orv_part_http::client {
namespace {

// Every value goes into the same vector, one string per header field, so a later field can add to
// a challenge that an earlier field began.
std::vector<Challenge> parse(std::initializer_list<std::string_view> values) {
  std::vector<Challenge> challenges;
  for (std::string_view value : values) parse_challenges(value, challenges);
  return challenges;
}

using Params = std::vector<std::pair<std::string, std::string>>;

// The commas inside the quoted realm do not split it, and the backslash escapes are gone from the
// stored values. NONCE is stored as nonce, so lookups can use lower-case names. The comma before
// Basic does start a new challenge, because the word after it is followed by a space and a
// parameter instead of an equals sign.
TEST(Challenges, SplitOnlyOutsideQuotesAndUnescapeValues) {
  auto challenges = parse({R"(Digest realm="a, \"b\"", NONCE="n\\1", qop=auth, Basic realm=x)"});
  ASSERT_EQ(challenges.size(), 2u);
  EXPECT_EQ(challenges[0].scheme, ChallengeScheme::Digest);
  EXPECT_EQ(challenges[0].params, (Params{{"realm", R"(a, "b")"}, {"nonce", R"(n\1)"}, {"qop", "auth"}}));
  EXPECT_EQ(challenges[1].scheme, ChallengeScheme::Basic);
  EXPECT_EQ(challenges[1].params, (Params{{"realm", "x"}}));

  // A bare word after the scheme, here abc, is kept under the key token68. An unknown scheme
  // becomes Other but keeps its word. The second field opens with an empty list element, and its
  // realm still joins the Fancy challenge left open by the first field.
  auto bearer = parse({"Bearer abc, Fancy  x=1", ", realm=orphan"});
  ASSERT_EQ(bearer.size(), 2u);
  EXPECT_EQ(bearer[0].params, (Params{{"token68", "abc"}}));
  EXPECT_EQ(bearer[1].scheme, ChallengeScheme::Other);
  EXPECT_EQ(bearer[1].scheme_word, "Fancy");
  EXPECT_EQ(bearer[1].params, (Params{{"x", "1"}, {"realm", "orphan"}}));

  // A parameter before any challenge has nothing to belong to.
  EXPECT_TRUE(parse({"realm=x"}).empty());
  // A scheme word without parameters is a challenge of its own, so the comma here separates two.
  EXPECT_EQ(parse({"NTLM, negotiate"}).size(), 2u);
}

TEST(Challenges, DigestIsPreferredThenBasicThenBearerAndTheLaterOfEquals) {
  const TransportCapabilities plain;
  struct Case {
    std::vector<std::string_view> headers;
    ChallengeScheme scheme;
    std::string_view realm;
  };
  // Rank beats position: Digest wins whether it comes after Basic or before it, in one field or
  // across two. Between two Basic challenges the later one is chosen, hence the realm second.
  // Negotiate is passed over even though it stands last.
  const Case kCases[] = {
      {{"Basic realm=b, Digest realm=d, nonce=n"}, ChallengeScheme::Digest, "d"},
      {{"Digest realm=d, nonce=n", "Basic realm=b"}, ChallengeScheme::Digest, "d"},
      {{"Basic realm=first", "Basic realm=second"}, ChallengeScheme::Basic, "second"},
      {{"Bearer realm=t, Negotiate"}, ChallengeScheme::Bearer, "t"},
  };
  for (const Case& c : kCases) {
    std::vector<Challenge> challenges;
    // Collecting all fields before choosing lets the ranking compare challenges from different
    // header fields.
    for (auto header : c.headers) parse_challenges(header, challenges);
    auto chosen = choose_challenge(challenges, plain);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->scheme, c.scheme);
    EXPECT_EQ(chosen->param("realm"), c.realm);
  }
  // With kChallengeFilter set, Basic and Digest are left out of the choice. The first list then
  // has no candidate, while the second falls through to Bearer, which would otherwise lose to
  // Basic.
  TransportCapabilities answers_itself;
  answers_itself.set(TransportCapabilities::kChallengeFilter);
  EXPECT_FALSE(choose_challenge(parse({"Basic realm=b, Digest realm=d"}), answers_itself));
  EXPECT_EQ(choose_challenge(parse({"Basic realm=b, Bearer"}), answers_itself)->scheme,
            ChallengeScheme::Bearer);
  EXPECT_FALSE(choose_challenge({}, plain));
}

TEST(Challenges, ComeFromTheHeaderOfTheStatus) {
  HeaderList headers = {{"WWW-Authenticate", "Basic realm=w"}, {"Proxy-Authenticate", "Basic realm=p"}};
  // The flag picks the header: false reads WWW-Authenticate and true reads Proxy-Authenticate,
  // even when a response carries both.
  EXPECT_EQ(response_challenges(headers, false)[0].param("realm"), "w");
  EXPECT_EQ(response_challenges(headers, true)[0].param("realm"), "p");
}

TEST(Basic, EncodesUserColonPassword) {
  EXPECT_EQ(basic_authorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(basic_authorization("user", ""), "Basic dXNlcjo=");
  // RFC 7617 section 2.1: with charset="UTF-8" the pound sign goes as its two UTF-8 bytes.
  EXPECT_EQ(basic_authorization("test", "123\u00a3"), "Basic dGVzdDoxMjPCow==");
  // The receiver splits the decoded text at the first colon, so a:b with password c would read as
  // user a with password b:c. Such a user name gets no header value at all.
  EXPECT_EQ(basic_authorization("a:b", "c"), std::nullopt);
}

TEST(Digest, HashesByAlgorithmName) {
  EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5_hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // Algorithm names match in any letter case. A name that cannot be computed, such as MD5-sess,
  // yields nullopt, and digest_authorization then refuses the challenge as well.
  EXPECT_EQ(digest_hash("md5", "abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(digest_hash("sha-256", "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest_hash("MD5-sess", "abc"), std::nullopt);
}

// RFC 2617 section 3.5.
TEST(Digest, MatchesTheRfc2617Example) {
  // The element is copied out of the temporary vector, so the challenge stays valid after this
  // statement. Its qop is a quoted list, from which auth has to be picked.
  auto challenge = parse({R"(Digest realm="testrealm@host.com", qop="auth,auth-int", )"
                          R"(nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")"})[0];
  // The client nonce is passed in because the response hash covers it; a generated one would make
  // the expected value impossible to write down. The hash is MD5 over HA1, nonce, nc, cnonce, qop
  // and HA2 joined by colons, with HA2 taken from GET:/dir/index.html, the path and not the whole
  // URL. The challenge names no algorithm, yet the header states the default, MD5.
  auto header = digest_authorization({"Mufasa", "Circle Of Life"}, challenge, "GET",
                                     url("http://www.nowhere.org/dir/index.html"), "0a4f113b");
  EXPECT_EQ(header,
            R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
            R"(uri="/dir/index.html", algorithm=MD5, response="6629fae49393a05397450978507c4ef1", )"
            R"(qop=auth, nc=00000001, cnonce="0a4f113b", opaque="5ccc069c403ebaf9f0171e9517f40e41")");
}

// RFC 7616 section 3.9.1, with both algorithms.
TEST(Digest, MatchesTheRfc7616Examples) {
  constexpr std::string_view kCnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
  struct Case {
    std::string_view algorithm, response;
  };
  constexpr Case kCases[] = {
      {"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
      {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
  };
  for (const Case& c : kCases) {
    // Here the qop list has a space after its comma, unlike the RFC 2617 challenge, and auth must
    // still be found in it.
    auto challenge = parse({std::string(R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=)") +
                            std::string(c.algorithm) +
                            R"(, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
                            R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"})[0];
    // This password has a lower-case "of" where the RFC 2617 example has "Of". Both spellings feed
    // the hash, so making them alike would break one of the tests.
    auto header = digest_authorization({"Mufasa", "Circle of Life"}, challenge, "GET",
                                       url("http://www.example.org/dir/index.html"), kCnonce);
    ASSERT_TRUE(header) << c.algorithm;
    EXPECT_NE(header->find("response=\"" + std::string(c.response) + "\""), std::string::npos) << *header;
    // The comma in the searched text ends the name, so a longer one such as MD5-sess would not
    // pass for MD5. It also shows that the value goes out without quotes.
    EXPECT_NE(header->find(std::string("algorithm=") + std::string(c.algorithm) + ","), std::string::npos);
  }
}

TEST(Digest, WithoutQopAuthUsesTheShortResponse) {
  // Neither a missing qop nor one that offers auth-int alone allows auth. Both fall back to the
  // older form, MD5 over HA1, nonce and HA2, and the header then has no qop, nc or cnonce,
  // although a client nonce was supplied.
  for (std::string_view qop : {"", ", qop=auth-int"}) {
    auto challenge = parse({std::string("Digest realm=r, nonce=n, algorithm=md5") + std::string(qop)})[0];
    // The bare question mark is part of the request target, so it must appear both in the uri
    // parameter and in the text hashed for HA2. The algorithm is echoed in the server's own
    // spelling, md5.
    auto header = digest_authorization({"u", "p"}, challenge, "POST", url("http://h.example/p?"), "c");
    const std::string ha1 = md5_hex("u:r:p"), ha2 = md5_hex("POST:/p?");
    EXPECT_EQ(header, "Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/p?\", algorithm=md5, response=\"" +
                          md5_hex(ha1 + ":n:" + ha2) + "\"");
  }
}

TEST(Digest, EscapesQuotedValuesAndRefusesWhatItCannotCarry) {
  // Unescaped, this nonce is x", uri="/evil. Written back as it is, its quote would close the
  // value early and add a second uri parameter, so each quote and backslash has to be escaped
  // again on the way out.
  auto hostile = parse({R"(Digest realm="a\"b", nonce="x\", uri=\"/evil", opaque="o\\")"})[0];
  auto header = digest_authorization({"us\"er", "p"}, hostile, "GET", url("http://h.example/p"), "c");
  ASSERT_TRUE(header);
  EXPECT_NE(header->find(R"(username="us\"er", realm="a\"b", nonce="x\", uri=\"/evil", uri="/p")"),
            std::string::npos)
      << *header;
  EXPECT_NE(header->find(R"(opaque="o\\")"), std::string::npos) << *header;

  auto fine = parse({"Digest realm=r, nonce=n"})[0];
  // CR and LF would end the header line and no quoting can carry them, so the result is empty
  // instead of an altered user name.
  EXPECT_FALSE(digest_authorization({"line\r\nX-Evil: 1", "p"}, fine, "GET", url("http://h.example/"), "c"));
  // Digest needs both a nonce and a realm, and an algorithm it can compute. Each of these three
  // challenges lacks one of them and gives no header.
  EXPECT_FALSE(digest_authorization({"u", "p"}, parse({"Digest realm=r"})[0], "GET", url("http://h.example/"), "c"));
  EXPECT_FALSE(digest_authorization({"u", "p"}, parse({"Digest nonce=n"})[0], "GET", url("http://h.example/"), "c"));
  EXPECT_FALSE(digest_authorization({"u", "p"}, parse({"Digest realm=r, nonce=n, algorithm=MD5-sess"})[0], "GET",
                                    url("http://h.example/"), "c"));
}

TEST(Digest, ClientNoncesAreSixteenHexDigitsAndNeverRepeat) {
  const std::string a = next_cnonce(), b = next_cnonce();
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(Authenticate, ReplacesTheHeaderOfTheRightNameAndRemembersTheCredentials) {
  const auto target = url("https://h.example:8443/p");
  // The lower-case name shows that the old header is found without regard to case. The explicit
  // port is there so that it must turn up in the origin key.
  HttpRequest current = HttpRequest::get(target.href()).with_header("authorization", "old").with_header("X", "1");
  auto challenge = parse({"Basic realm=r"})[0];

  auto server = authenticate(current, challenge, make_credential_request(target, challenge, false, 0), target,
                             PasswordCredentials{"u", "p"});
  auto* retry = std::get_if<RetryWithCredentials>(&server);
  ASSERT_TRUE(retry);
  // The old value is gone, the unrelated header keeps its place and the new one goes at the end.
  // dTpw is the Base64 form of u:p.
  EXPECT_EQ(retry->request.headers, (HeaderList{{"X", "1"}, {"Authorization", "Basic dTpw"}}));
  // The key under which the cache files these credentials is scheme, host and port, without the
  // path.
  EXPECT_EQ(retry->used.origin_key, "https://h.example:8443");
  EXPECT_EQ(retry->used.realm, "r");

  // The kind of credentials decides the header value: a bearer token is sent as Bearer even though
  // the challenge asked for Basic. The proxy flag in the credential request decides the header
  // name.
  auto proxy = authenticate(current, challenge, make_credential_request(target, challenge, true, 1), target,
                            BearerCredentials{"tok"});
  ASSERT_TRUE(std::holds_alternative<RetryWithCredentials>(proxy));
  EXPECT_EQ(std::get<RetryWithCredentials>(proxy).request.headers.back(),
            (Header{"Proxy-Authorization", "Bearer tok"}));

  auto dummy = make_credential_request(target, challenge, false, 0);
  EXPECT_TRUE(std::holds_alternative<CancelForCredentials>(
      authenticate(current, challenge, dummy, target, CancelCredentials{})));
  EXPECT_TRUE(std::holds_alternative<DeliverChallengeResponse>(
      authenticate(current, challenge, dummy, target, NoCredentials{})));
  // This Digest challenge has no nonce, so no header can be built from the password. The outcome
  // is the same as with no credentials: the caller gets the challenge response itself.
  EXPECT_TRUE(std::holds_alternative<DeliverChallengeResponse>(
      authenticate(current, parse({"Digest realm=r"})[0], dummy, target, PasswordCredentials{"u", "p"})));
}

TEST(CredentialRequests, CarryTheDefaultPortRealmAndProxyFlag) {
  struct Case {
    std::string_view url;
    std::uint16_t port;
  };
  // The port comes from the scheme unless the URL names one, as 81 does here. WebSocket schemes
  // share the HTTP defaults, and a scheme without a known default gives 0.
  constexpr Case kCases[] = {{"http://h.example/", 80},  {"https://h.example/", 443}, {"ws://h.example/", 80},
                             {"wss://h.example/", 443},  {"ftp://h.example/", 21},    {"https://h.example:81/", 81},
                             {"gopher://h.example/", 0}};
  auto challenge = parse({"Digest realm=\"R\", nonce=n"})[0];
  for (const Case& c : kCases) {
    EXPECT_EQ(make_credential_request(url(c.url), challenge, false, 0).port, c.port) << c.url;
  }
  auto request = make_credential_request(url("https://h.example/x?y"), challenge, true, 2);
  EXPECT_EQ(request.url, "https://h.example/x?y");
  EXPECT_EQ(request.host, "h.example");
  EXPECT_EQ(request.realm, "R");
  EXPECT_EQ(request.scheme, ChallengeScheme::Digest);
  EXPECT_TRUE(request.proxy);
  EXPECT_EQ(request.attempt, 2u);
}

TEST(CredentialCache, KeepsWhatWorkedPerOriginAndRealm) {
  CredentialCache cache;
  const std::optional<std::string> realm = "r";
  // A 401 means the server turned these credentials down, so they are not stored.
  remember_credentials(cache, UsedCredentials{"https://h.example", realm, PasswordCredentials{"u", "bad"}}, 401);
  EXPECT_FALSE(cache.find("https://h.example", realm));

  remember_credentials(cache, UsedCredentials{"https://h.example", realm, PasswordCredentials{"u", "1"}}, 200);
  // A 404 is still proof that the credentials were accepted, so they are kept. A missing realm is
  // a key of its own, apart from the realm r.
  remember_credentials(cache, UsedCredentials{"https://h.example", std::nullopt, BearerCredentials{"t"}}, 404);
  // The same origin and realm again: the newer password replaces the older.
  remember_credentials(cache, UsedCredentials{"https://h.example", realm, PasswordCredentials{"u", "2"}}, 204);
  EXPECT_EQ(cache.find("https://h.example", realm), Credentials(PasswordCredentials{"u", "2"}));
  EXPECT_EQ(cache.find("https://h.example", std::nullopt), Credentials(BearerCredentials{"t"}));
  EXPECT_FALSE(cache.find("http://h.example", realm));
  EXPECT_FALSE(cache.find("https://h.example", std::optional<std::string>("other")));
}

TEST(ChallengeAnswerPlan, ChoosesTheChallengeAndUsesTheCacheOnlyAtFirst) {
  const auto target = url("https://h.example/p");
  CredentialCache cache;
  cache.remember("https://h.example", std::string("r"), PasswordCredentials{"u", "p"});
  // Both headers are present in every call that uses this list, so the status alone decides: 401
  // reads the first and 407 the second.
  const HeaderList headers = {{"WWW-Authenticate", "Basic realm=r"},
                              {"Proxy-Authenticate", "Digest realm=proxy, nonce=n"}};
  const TransportCapabilities plain;

  auto first = plan_challenge_answer(headers, 401, target, plain, cache, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->challenge.scheme, ChallengeScheme::Basic);
  EXPECT_FALSE(first->request.proxy);
  EXPECT_EQ(first->cached, Credentials(PasswordCredentials{"u", "p"}));

  // On a second attempt the cached pair may be the one just refused, so it is not offered again;
  // the plan still carries a request with which to ask for new credentials.
  auto retry = plan_challenge_answer(headers, 401, target, plain, cache, 1);
  ASSERT_TRUE(retry);
  EXPECT_FALSE(retry->cached);
  EXPECT_EQ(retry->request.attempt, 1u);

  auto proxy = plan_challenge_answer(headers, 407, target, plain, cache, 0);
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->challenge.scheme, ChallengeScheme::Digest);
  EXPECT_TRUE(proxy->request.proxy);
  EXPECT_FALSE(proxy->cached);  // another realm

  // Without a challenge header there is nothing to answer, even for a 401.
  EXPECT_FALSE(plan_challenge_answer({}, 401, target, plain, cache, 0));
}

}  // namespace
}  // namespace orv_part_http::client
