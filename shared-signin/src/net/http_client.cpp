#include "shared-signin/src/net/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <strings.h>

#include "shared-signin/src/net/curl_handles.h"
#include "shared-signin/src/net/http_library.h"
#include "shared-signin/src/net/signin_origin.h"

namespace shared_signin {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kUserAgent[] = "OrvekDesktop-Signin/0.1.0";
constexpr long kConnectLimitMs = 4000;
constexpr milliseconds kHeadLimit{8000};
constexpr milliseconds kBodyLimit{8000};
constexpr milliseconds kFallbackLimit{30000};

template <typename Value>
bool set(CURL* handle, CURLoption option, Value value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

struct HttpClient::Impl {
  curl::MultiPtr multi;      // holds the connection cache
  curl::EasyPtr prototype;   // the client's settings; each request starts from a copy
  milliseconds head_limit{};
  milliseconds body_limit{};
};

struct HttpAnswer::Transfer {
  explicit Transfer(CURLM* owner, milliseconds limit) : multi(owner), body_limit(limit) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (attached) curl_multi_remove_handle(multi, easy.get());
  }

  CURLM* multi;
  milliseconds body_limit;
  curl::SlistPtr headers;  // declared before `easy`, which uses it, so it is freed after it
  curl::EasyPtr easy;
  bool attached = false;

  bool location_seen = false;  // in the response whose headers are arriving
  bool head_complete = false;  // the final answer's status and headers are in
  long status = 0;
  std::string body;
  bool finished = false;
  CURLcode result = CURLE_OK;
};

namespace {

using Transfer = HttpAnswer::Transfer;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Sees every header line of every response, redirects and interim answers included, and
// notes when the head of the answer that will be kept is complete.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer.location_seen = false;
  } else if (starts_with_ignoring_case(line, "location:")) {
    transfer.location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const bool interim = status >= 100 && status < 200;
    const bool followed = transfer.location_seen &&
                          (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
    if (!interim && !followed) {
      transfer.head_complete = true;
      transfer.status = status;
    }
  }
  return size * count;
}

// One part of a parsed address, as libcurl reads it; "" when it has none.
std::string url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK || text == nullptr) return "";
  std::string copy(text);
  curl_free(text);
  return copy;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether `address` has the scheme, host and port of the sign-in origin.
bool on_signin_origin(const char* address) {
  const curl::UrlPtr target(curl_url());
  const curl::UrlPtr origin(curl_url());
  const std::string origin_text(signin_origin);
  if (!target || !origin || address == nullptr || curl_url_set(target.get(), CURLUPART_URL, address, 0) != CURLUE_OK ||
      curl_url_set(origin.get(), CURLUPART_URL, origin_text.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  const std::string host = url_part(target.get(), CURLUPART_HOST);
  return !host.empty() && equal_ignoring_case(host, url_part(origin.get(), CURLUPART_HOST)) &&
         equal_ignoring_case(url_part(target.get(), CURLUPART_SCHEME), url_part(origin.get(), CURLUPART_SCHEME)) &&
         url_part(target.get(), CURLUPART_PORT) == url_part(origin.get(), CURLUPART_PORT);
}

// Runs once a connection stands and before anything of a request is sent on it, for the
// first request and for every redirect followed. A redirect may lead only within the
// sign-in origin: a 307 or 308 would send the body (a ticket or a refresh token) again,
// so a request for any other address is stopped, and the call fails as network.
int on_request_ready(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  char* address = nullptr;
  curl_easy_getinfo(transfer.easy.get(), CURLINFO_EFFECTIVE_URL, &address);
  return on_signin_origin(address) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!transfer.head_complete) return length;  // the body of a redirect being followed
  transfer.body.append(data, length);
  return length;
}

// Drives the transfer until `ready()` holds or it has finished; false when `deadline`
// passed first.
template <typename Ready>
bool run_until(Transfer& transfer, steady_clock::time_point deadline, Ready ready) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(transfer.multi, &running) != CURLM_OK) {
      transfer.finished = true;
      transfer.result = CURLE_FAILED_INIT;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer.multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == transfer.easy.get()) {
        transfer.finished = true;
        transfer.result = message->data.result;
      }
    }
    if (transfer.finished || ready()) return true;
    const auto now = steady_clock::now();
    if (now >= deadline) return false;
    const auto wait = std::chrono::ceil<milliseconds>(deadline - now).count();
    curl_multi_poll(transfer.multi, nullptr, 0, static_cast<int>(std::min<long long>(wait, 1000)), nullptr);
  }
}

bool append_header(curl::SlistPtr& list, const std::string& line) {
  curl_slist* longer = curl_slist_append(list.get(), line.c_str());
  if (longer == nullptr) return false;
  static_cast<void>(list.release());
  list.reset(longer);
  return true;
}

std::unique_ptr<HttpClient::Impl> build_client(bool signin_settings) {
  auto impl = std::make_unique<HttpClient::Impl>();
  impl->multi.reset(curl_multi_init());
  impl->prototype.reset(curl_easy_init());
  if (!impl->multi || !impl->prototype) return nullptr;
  CURL* easy = impl->prototype.get();

  bool ok = true;
  if (signin_settings) {
    ok = set(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectLimitMs) && set(easy, CURLOPT_USERAGENT, kUserAgent);
    impl->head_limit = kHeadLimit;
    impl->body_limit = kBodyLimit;
  } else {
    impl->head_limit = kFallbackLimit;
    impl->body_limit = kFallbackLimit;
  }
  // The service is https; a redirect never takes a token onto plain http.
  ok = ok && set(easy, CURLOPT_PROTOCOLS_STR, "https") && set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") &&
       set(easy, CURLOPT_FOLLOWLOCATION, 1L) && set(easy, CURLOPT_MAXREDIRS, 10L) &&
       set(easy, CURLOPT_NOSIGNAL, 1L) && set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  return ok ? std::move(impl) : nullptr;
}

}  // namespace

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

// The handles are made for the first request: a start that sends none (no record, no
// Secret Service) holds none and never sets libcurl up.
HttpClient http_client() { return HttpClient(nullptr); }

std::optional<HttpAnswer> HttpClient::post_json(std::string_view path, const std::string& json_body,
                                                const std::string* authorization) {
  if (!http_library()) return std::nullopt;  // a libcurl unfit for the client: no answer
  if (!impl_) impl_ = build_client(true);
  if (!impl_) impl_ = build_client(false);
  if (!impl_) std::abort();  // libcurl cannot make a handle at all: nothing to recover to
  auto transfer = std::make_unique<Transfer>(impl_->multi.get(), impl_->body_limit);
  transfer->easy.reset(curl_easy_duphandle(impl_->prototype.get()));
  if (!transfer->easy) return std::nullopt;
  CURL* easy = transfer->easy.get();

  // "Expect:" keeps libcurl from waiting for a 100 Continue before larger bodies.
  if (!append_header(transfer->headers, "Content-Type: application/json") ||
      !append_header(transfer->headers, "Expect:") ||
      (authorization != nullptr && !append_header(transfer->headers, "Authorization: " + *authorization))) {
    return std::nullopt;
  }
  const std::string url = std::string(signin_origin) + std::string(path);
  const bool ready = set(easy, CURLOPT_URL, url.c_str()) && set(easy, CURLOPT_POST, 1L) &&
                     set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size())) &&
                     set(easy, CURLOPT_COPYPOSTFIELDS, json_body.c_str()) &&
                     set(easy, CURLOPT_HTTPHEADER, transfer->headers.get()) &&
                     set(easy, CURLOPT_HEADERFUNCTION, on_header_line) &&
                     set(easy, CURLOPT_HEADERDATA, transfer.get()) &&
                     set(easy, CURLOPT_WRITEFUNCTION, on_body_bytes) &&
                     set(easy, CURLOPT_WRITEDATA, transfer.get()) &&
                     set(easy, CURLOPT_PREREQFUNCTION, on_request_ready) &&
                     set(easy, CURLOPT_PREREQDATA, transfer.get());
  if (!ready || curl_multi_add_handle(transfer->multi, easy) != CURLM_OK) return std::nullopt;
  transfer->attached = true;

  const auto deadline = steady_clock::now() + impl_->head_limit;
  Transfer& running = *transfer;
  if (!run_until(running, deadline, [&running] { return running.head_complete; })) return std::nullopt;
  if (!running.head_complete) return std::nullopt;  // the transfer failed before an answer came
  return HttpAnswer(std::move(transfer));
}

HttpAnswer::HttpAnswer(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
HttpAnswer::HttpAnswer(HttpAnswer&&) noexcept = default;
HttpAnswer& HttpAnswer::operator=(HttpAnswer&&) noexcept = default;
HttpAnswer::~HttpAnswer() = default;

long HttpAnswer::status() const noexcept { return transfer_->status; }

std::optional<std::string> HttpAnswer::read_body() {
  Transfer& transfer = *transfer_;
  const auto deadline = steady_clock::now() + transfer.body_limit;
  if (!run_until(transfer, deadline, [] { return false; })) return std::nullopt;
  if (transfer.result != CURLE_OK) return std::nullopt;
  return std::move(transfer.body);
}

}  // namespace shared_signin
