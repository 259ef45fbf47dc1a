// The sign-in service client against a local HTTPS stand-in on app.orvek.ir (see
// with-signin-network). Tokens here are made up, and still compared with EXPECT_TRUE so
// that no token or ticket is ever printed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/net/signin_origin.h"
#include "support/signin_service.h"

namespace shared_signin {
namespace {

using nlohmann::json;
using signin_test::ConnectProxy;
using signin_test::SigninService;
using Clock = std::chrono::steady_clock;

const std::string kTicket = "ticket-0123456789";  // 17 bytes
const std::string kAccess = "access-token-abc";
const std::string kRefresh = "refresh-token-def";

json answer(int status, const std::string& body = "") { return {{"status", status}, {"body", body}}; }
json ok(const json& body) { return answer(200, body.dump()); }
json session_body() {
  return {{"user", {{"id", "user-7"}}}, {"token", kAccess}, {"refreshToken", kRefresh}};
}

template <typename T>
std::optional<NetError> failure_of(const Expected<T, NetError>& result) {
  return result ? std::nullopt : std::optional<NetError>(result.error());
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every test starts without proxies from the outer environment.
class ClientTest : public ::testing::Test {
 protected:
  static constexpr const char* kProxyVariables[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy",
                                                    "NO_PROXY",    "no_proxy",    "HTTP_PROXY", "http_proxy"};
  void SetUp() override {
    for (const char* name : kProxyVariables) ::unsetenv(name);
  }
  void TearDown() override { SetUp(); }

  HttpClient client = http_client();
};

// --- What is sent ---

using SigninRequests = ClientTest;

TEST_F(SigninRequests, MintTicketSendsTheBearerTokenAndTheCommonHeaders) {
  SigninService service(json::array({ok({{"ticket", kTicket}})}));
  const auto ticket = mint_ticket(client, kAccess);
  ASSERT_TRUE(ticket);
  EXPECT_TRUE(*ticket == kTicket);

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/sso/ticket");
  EXPECT_EQ(request.header("User-Agent"), "OrvekDesktop-Signin/0.1.0");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_TRUE(request.header("Authorization") == "Bearer " + kAccess);
  EXPECT_FALSE(request.header("Cookie"));
  EXPECT_FALSE(request.header("Expect"));
  EXPECT_EQ(request.body, R"({"panel":"mivo-desktop"})");
}

TEST_F(SigninRequests, TheOtherCallsSendTheirBodiesByteForByteWithoutAuthorization) {
  SigninService service(json::array({ok(session_body()), ok({{"token", "t"}, {"refreshToken", "r"}}), answer(200)}));
  // JSON escapes for quotation mark, backslash and control characters; UTF-8 as it is.
  const std::string odd = "q\"b\\c\x01\t\xC3\xA9/";
  const std::string odd_json = R"(q\"b\\c\u0001\t)" "\xC3\xA9/";
  ASSERT_TRUE(client_session(client, odd));
  ASSERT_TRUE(refresh_session(client, odd));
  send_logout(client, odd);

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  const struct {
    const char* path;
    std::string body;
  } expected[] = {
      {"/api/sso/client-session", R"({"ticket":")" + odd_json + R"("})"},
      {"/api/auth/refresh", R"({"refreshToken":")" + odd_json + R"("})"},
      {"/api/auth/logout", R"({"everywhere":true,"refreshToken":")" + odd_json + R"("})"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].path, expected[i].path);
    EXPECT_TRUE(requests[i].body == expected[i].body) << expected[i].path;
    EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].header("User-Agent"), "OrvekDesktop-Signin/0.1.0");
    EXPECT_FALSE(requests[i].header("Authorization"));
  }
}

TEST_F(SigninRequests, TheAccessTokenGoesIntoTheHeaderUntrimmed) {
  const std::string tokens[] = {"  spaced token  ", "\ttabbed\t", ""};
  SigninService service(json::array({ok({{"ticket", kTicket}})}));
  for (const auto& token : tokens) ASSERT_TRUE(mint_ticket(client, token));
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), std::size(tokens));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_TRUE(requests[i].header("Authorization") == "Bearer " + tokens[i]) << "token " << i;
  }
}

TEST_F(SigninRequests, AnAccessTokenAHeaderCannotCarryIsNeverSent) {
  SigninService service(json::array({ok({{"ticket", kTicket}})}));
  const std::string bad_tokens[] = {"line\nbreak", "carriage\rreturn", std::string("nul\0x", 5), "del\x7f", "esc\x1b"};
  for (const auto& bad : bad_tokens) {
    EXPECT_EQ(mint_ticket(client, bad).error(), NetError::network);
  }
  EXPECT_TRUE(service.requests().empty());
  ASSERT_TRUE(mint_ticket(client, "tab\there"));  // a tab is fine in a header value
  ASSERT_EQ(service.requests().size(), 1u);
}

TEST_F(SigninRequests, KeepsNoCookiesBetweenRequests) {
  json with_cookie = ok({{"ticket", kTicket}});
  with_cookie["headers"] = {{"Set-Cookie", "session=s1; Path=/"}};
  SigninService service(json::array({with_cookie, ok({{"ticket", kTicket}})}));
  ASSERT_TRUE(mint_ticket(client, kAccess));
  ASSERT_TRUE(mint_ticket(client, kAccess));
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].header("Cookie"));
}

// --- How answers are read ---

using SigninAnswers = ClientTest;

TEST_F(SigninAnswers, StatusAndBodyDecideTheFailureKind) {
  const json ticket = {{"ticket", kTicket}};
  json to_plain_http = answer(307);
  to_plain_http["headers"] = {{"Location", "http://app.orvek.ir/api/sso/ticket"}};
  const struct {
    const char* name;
    json answer;
    NetError error;
  } cases[] = {
      {"401 with a valid body", answer(401, ticket.dump()), NetError::rejected},
      {"403 with a valid body", answer(403, ticket.dump()), NetError::rejected},
      {"402", answer(402, ticket.dump()), NetError::network},
      {"404", answer(404), NetError::network},
      {"500", answer(500, ticket.dump()), NetError::network},
      {"302 without a location", answer(302, ticket.dump()), NetError::network},
      {"307 to plain http", to_plain_http, NetError::network},
      {"empty 200", answer(200), NetError::bad_response},
      {"not JSON", answer(200, "ticket=abc"), NetError::bad_response},
      {"an array", answer(200, "[" + ticket.dump() + "]"), NetError::bad_response},
      {"a byte-order mark before the object", answer(200, "\xEF\xBB\xBF" + ticket.dump()), NetError::bad_response},
      {"a NUL byte after the object", answer(200, ticket.dump() + std::string("\0 x", 3)), NetError::bad_response},
      {"204", answer(204), NetError::bad_response},
      {"ticket of 15 bytes", ok({{"ticket", std::string(15, 'k')}}), NetError::bad_response},
      {"ticket a number", ok({{"ticket", 1234567890123456789}}), NetError::bad_response},
      {"no ticket", ok({{"tickets", kTicket}}), NetError::bad_response},
  };
  json script = json::array();
  for (const auto& c : cases) script.push_back(c.answer);
  SigninService service(script);
  for (const auto& c : cases) {
    const auto result = mint_ticket(client, kAccess);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST_F(SigninAnswers, ATicketOfSixteenBytesOrMoreIsTakenAsItIs) {
  const struct {
    const char* name;
    std::string ticket;
  } cases[] = {
      {"16 bytes, 15 characters", "\xC3\xA9" "0123456789abcd"},
      {"3 MiB: no upper bound", std::string(3 << 20, 'k')},
  };
  json script = json::array();
  for (const auto& c : cases) script.push_back(ok({{"ticket", c.ticket}, {"extra", 1}}));
  SigninService service(script);
  for (const auto& c : cases) {
    const auto ticket = mint_ticket(client, kAccess);
    ASSERT_TRUE(ticket) << c.name;
    EXPECT_TRUE(*ticket == c.ticket) << c.name;
  }
}

TEST_F(SigninAnswers, RejectedAndNetworkComeFromEveryCall) {
  SigninService service(json::array({answer(401), answer(403), answer(500), answer(401)}));
  EXPECT_EQ(client_session(client, kTicket).error(), NetError::rejected);
  EXPECT_EQ(refresh_session(client, kRefresh).error(), NetError::rejected);
  EXPECT_EQ(refresh_session(client, kRefresh).error(), NetError::network);
  send_logout(client, kRefresh);  // whatever the answer, nothing comes back
  EXPECT_EQ(service.requests().size(), 4u);
}

TEST_F(SigninAnswers, AClientSessionNeedsAUserIdAndBothTokensAsStrings) {
  auto with = [](const char* pointer, const json& value) {
    json body = session_body();
    body[json::json_pointer(pointer)] = value;
    return body;
  };
  auto without = [](const char* member) {
    json body = session_body();
    body.erase(member);
    return body;
  };
  const struct {
    const char* name;
    json body;
    bool accepted;
  } cases[] = {
      {"complete", session_body(), true},
      {"empty tokens", {{"user", {{"id", "user-7"}}}, {"token", ""}, {"refreshToken", ""}}, true},
      {"empty user id", with("/user/id", ""), false},
      {"numeric user id", with("/user/id", 7), false},
      {"user not an object", with("/user", "user-7"), false},
      {"no user", without("user"), false},
      {"no token", without("token"), false},
      {"refreshToken a number", with("/refreshToken", 5), false},
  };
  json script = json::array();
  for (const auto& c : cases) script.push_back(ok(c.body));
  SigninService service(script);
  for (const auto& c : cases) {
    const auto session = client_session(client, kTicket);
    EXPECT_EQ(session.has_value(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(session.error(), NetError::bad_response) << c.name;
    } else {
      const json& body = c.body;
      EXPECT_EQ(session->user_id, "user-7");
      EXPECT_TRUE(session->token == body["token"].get<std::string>()) << c.name;
      EXPECT_TRUE(session->refresh_token == body["refreshToken"].get<std::string>()) << c.name;
    }
  }
}

TEST_F(SigninAnswers, ARefreshNeedsBothTokensAsStrings) {
  SigninService service(json::array({ok({{"token", "new-access"}, {"refreshToken", "new-refresh"}}),
                                     ok({{"token", "new-access"}}), ok({{"token", 1}, {"refreshToken", "r"}})}));
  const auto fresh = refresh_session(client, kRefresh);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->token == "new-access");
  EXPECT_TRUE(fresh->refresh_token == "new-refresh");
  EXPECT_EQ(refresh_session(client, kRefresh).error(), NetError::bad_response);
  EXPECT_EQ(refresh_session(client, kRefresh).error(), NetError::bad_response);
}

TEST_F(SigninAnswers, FollowsUpToTenRedirects) {
  auto redirect = [](int status, int hop) {
    json a = answer(status);
    a["headers"] = {{"Location", "/api/sso/ticket?hop=" + std::to_string(hop)}};
    return a;
  };
  json ten = json::array();
  for (int hop = 1; hop <= 10; ++hop) ten.push_back(redirect(307, hop));
  ten.push_back(ok({{"ticket", kTicket}}));
  {
    SigninService service(ten);
    ASSERT_TRUE(mint_ticket(client, kAccess));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 11u);
    EXPECT_EQ(requests.back().path, "/api/sso/ticket?hop=10");
    EXPECT_EQ(requests.back().body, R"({"panel":"mivo-desktop"})");  // 307 keeps method and body
  }
  json eleven = json::array();
  for (int hop = 1; hop <= 11; ++hop) eleven.push_back(redirect(302, hop));
  eleven.push_back(ok({{"ticket", kTicket}}));
  SigninService service(eleven);
  EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::network);
}

// A redirect to another host must take neither a call's body (a 307 or 308 sends it again)
// nor its Authorization header there: it is not followed and the call fails as network.
// Within the sign-in origin, however spelt, redirects are still followed.
TEST_F(SigninAnswers, NoCredentialFollowsARedirectToAnotherHost) {
  const std::string elsewhere = std::string("https://") + SigninService::kSecondHost;
  const json any_call_body = {{"ticket", kTicket}, {"user", {{"id", "user-7"}}}, {"token", kAccess},
                              {"refreshToken", kRefresh}};
  auto redirect = [](int status, const std::string& location) {
    json a = answer(status);
    a["headers"] = {{"Location", location}};
    return a;
  };
  // Each call's secret: the access token in the header, the ticket or refresh token in the body.
  const struct {
    const char* name;
    std::function<std::optional<NetError>(HttpClient&)> call;  // its failure, if any
    std::string secret;
  } calls[] = {
      {"mint_ticket", [](HttpClient& c) { return failure_of(mint_ticket(c, kAccess)); }, kAccess},
      {"client_session", [](HttpClient& c) { return failure_of(client_session(c, kTicket)); }, kTicket},
      {"refresh_session", [](HttpClient& c) { return failure_of(refresh_session(c, kRefresh)); }, kRefresh},
  };
  for (const int status : {301, 302, 303, 307, 308}) {
    for (const auto& call : calls) {
      const std::string name = std::to_string(status) + " " + call.name;
      SigninService service(json::array({redirect(status, elsewhere + "/api/sso/ticket"), ok(any_call_body)}));
      EXPECT_EQ(call.call(client), NetError::network) << name;
      for (const auto& request : service.requests()) {
        if (request.header("Host") != SigninService::kSecondHost) continue;
        EXPECT_TRUE(request.body.find(call.secret) == std::string::npos) << name << ": the body went along";
        EXPECT_FALSE(request.header("Authorization")) << name << ": the Authorization header went along";
        ADD_FAILURE() << name << ": followed to " << request.method << " " << request.path;
      }
    }
  }

  for (const std::string& own : {std::string(signin_origin), std::string("https://APP.orvek.ir:443")}) {
    SigninService service(json::array({redirect(308, own + "/api/sso/ticket?moved"), ok(any_call_body)}));
    EXPECT_TRUE(mint_ticket(client, kAccess)) << own;
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u) << own;
    EXPECT_EQ(requests[1].path, "/api/sso/ticket?moved");
    EXPECT_TRUE(requests[1].header("Authorization") == "Bearer " + kAccess) << own;
  }
}

// --- Transport: certificates, proxies, absent service ---

using SigninTransport = ClientTest;

TEST_F(SigninTransport, RefusesACertificateForAnotherNameOrFromAnUntrustedAuthority) {
  for (const auto certificate : {SigninService::Certificate::other, SigninService::Certificate::untrusted}) {
    SigninService service(json::array({ok({{"ticket", kTicket}})}), certificate);
    EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::network);
    EXPECT_TRUE(service.requests().empty());
  }
}

TEST_F(SigninTransport, ANonAnsweringServiceIsANetworkErrorAndLogoutShrugsItOff) {
  EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::network);  // nothing listens
  EXPECT_EQ(refresh_session(client, kRefresh).error(), NetError::network);
  const auto start = Clock::now();
  send_logout(client, kRefresh);
  EXPECT_LT(seconds_since(start), 1.0);
}

TEST_F(SigninTransport, TakesProxiesFromTheEnvironment) {
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(ConnectProxy::kPort);
  for (const char* variable : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    SigninService service(json::array({ok({{"ticket", kTicket}})}));
    ConnectProxy proxy;
    ::setenv(variable, proxy_url.c_str(), 1);
    HttpClient fresh = http_client();
    EXPECT_TRUE(mint_ticket(fresh, kAccess)) << variable;
    ::unsetenv(variable);
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{"app.orvek.ir:443"}) << variable;
    EXPECT_EQ(service.requests().size(), 1u) << variable;
  }
}

TEST_F(SigninTransport, NoProxyNamesHostsReachedDirectly) {
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(ConnectProxy::kPort);
  for (const char* variable : {"NO_PROXY", "no_proxy"}) {
    SigninService service(json::array({ok({{"ticket", kTicket}})}));
    ConnectProxy proxy;
    ::setenv("HTTPS_PROXY", proxy_url.c_str(), 1);
    ::setenv(variable, "example.org,app.orvek.ir", 1);
    EXPECT_TRUE(mint_ticket(client, kAccess)) << variable;
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv(variable);
    EXPECT_TRUE(proxy.targets().empty()) << variable;
    EXPECT_EQ(service.requests().size(), 1u) << variable;
  }
}

// --- Time limits: each case is its own CTest test, so they run side by side ---

using SigninLimits = ClientTest;

TEST_F(SigninLimits, AHeadNotSentWithin8SecondsIsANetworkError) {
  json slow = ok({{"ticket", kTicket}});
  slow["head_delay"] = 10;
  SigninService service(json::array({slow}));
  const auto start = Clock::now();
  EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::network);
  const double waited = seconds_since(start);
  EXPECT_GT(waited, 7.9);
  EXPECT_LT(waited, 9.0);
}

TEST_F(SigninLimits, ABodyTrickledPast8SecondsIsABadResponse) {
  json trickled = ok({{"ticket", kTicket}});  // about 30 bytes at 3 a second
  trickled["trickle"] = {{"step", 1}, {"interval", 0.33}};
  SigninService service(json::array({trickled}));
  const auto start = Clock::now();
  EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::bad_response);
  const double waited = seconds_since(start);
  EXPECT_GT(waited, 7.9);
  EXPECT_LT(waited, 9.0);
}

TEST_F(SigninLimits, TheBodyLimitStartsWhenTheHeadHasArrived) {
  json late = ok({{"ticket", kTicket}});  // 5 s for the head, then 5 s of body: 10 s in all
  late["head_delay"] = 5;
  late["trickle"] = {{"step", 6}, {"interval", 1.0}};
  SigninService service(json::array({late}));
  const auto start = Clock::now();
  const auto ticket = mint_ticket(client, kAccess);
  ASSERT_TRUE(ticket);
  EXPECT_TRUE(*ticket == kTicket);
  EXPECT_GT(seconds_since(start), 8.5);
}

TEST_F(SigninLimits, AConnectionThatDoesNotCompleteWithin4SecondsIsANetworkError) {
  const auto service = SigninService::stalling();  // never finishes the TLS handshake
  const auto start = Clock::now();
  EXPECT_EQ(mint_ticket(client, kAccess).error(), NetError::network);
  const double waited = seconds_since(start);
  EXPECT_GT(waited, 3.9);
  EXPECT_LT(waited, 5.0);
}

TEST_F(SigninLimits, AnUnansweredLogoutReturnsWithinTheLimit) {
  json silent = answer(200);
  silent["head_delay"] = 10;
  SigninService service(json::array({silent}));
  const auto start = Clock::now();
  send_logout(client, kRefresh);
  const double waited = seconds_since(start);
  EXPECT_GT(waited, 7.9);
  EXPECT_LT(waited, 9.0);
}

}  // namespace
}  // namespace shared_signin
