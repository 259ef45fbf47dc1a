#pragma once

// The blocking HTTPS client of the sign-in service, over libcurl with OpenSSL: 4 s to
// connect, 8 s from handing a request over until the answer's status and headers have
// arrived, and a further 8 s to read the body. Certificates and host names are verified
// against the system's trust store; proxies come from the environment as libcurl reads
// them; redirects are followed (at most 10, https only) within the sign-in origin, and one
// that leads elsewhere ends the request unsent; no cookies are kept.
//
// A client performs its requests on the calling thread (there is no background thread);
// it is used by one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

class HttpAnswer;

class HttpClient {
 public:
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // POSTs a JSON body to the sign-in origin followed by `path` and waits for the answer's
  // head. `authorization` is the whole Authorization value, if any; the caller has checked
  // that a header can carry it. nullopt when nothing usable came back in time.
  std::optional<HttpAnswer> post_json(std::string_view path, const std::string& json_body,
                                      const std::string* authorization);

  struct Impl;

 private:
  explicit HttpClient(std::unique_ptr<Impl> impl);
  friend HttpClient http_client();

  std::unique_ptr<Impl> impl_;
};

// An answer whose status and headers have arrived; its body may still be on the way.
// It must not outlive the client that received it. Dropping it abandons the body.
class HttpAnswer {
 public:
  HttpAnswer(HttpAnswer&&) noexcept;
  HttpAnswer& operator=(HttpAnswer&&) noexcept;
  HttpAnswer(const HttpAnswer&) = delete;
  HttpAnswer& operator=(const HttpAnswer&) = delete;
  ~HttpAnswer();

  long status() const noexcept;
  // The whole body, read within the body limit; nullopt when it did not arrive in full in time.
  std::optional<std::string> read_body();

  struct Transfer;

 private:
  explicit HttpAnswer(std::unique_ptr<Transfer> transfer);
  friend class HttpClient;

  std::unique_ptr<Transfer> transfer_;
};

// A client with the sign-in settings; when those cannot be set, one with libcurl's plain
// defaults and a 30 s limit. It always returns a usable client; its libcurl handles are
// made at its first request.
HttpClient http_client();

}  // namespace shared_signin
