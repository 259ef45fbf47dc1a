#pragma once

// The local stand-in for the sign-in service (signin_server.py) and the CONNECT proxy
// (connect_proxy.py), as a test fixture sees them. Both run inside the test namespace of
// with-signin-network, where app.orvek.ir is 127.0.0.1 and the test CAs are trusted.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"

namespace signin_test {

// One request as the service saw it.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (any letter case).
  std::optional<std::string> header(const std::string& name) const;
};

class SigninService {
 public:
  enum class Certificate {
    good,       // for app.orvek.ir, from a trusted CA
    other,      // from a trusted CA, for other.orvek.ir only
    untrusted,  // for app.orvek.ir, from a CA nobody trusts
  };

  // Another host of the test namespace that the same server answers for, with a trusted
  // certificate of its own; requests to it are recorded with its name in "Host".
  static constexpr const char* kSecondHost = "other.orvek.ir";

  // Serves the answers of `script` in order (the last one repeats) on port 443.
  SigninService(const nlohmann::json& script, Certificate certificate = Certificate::good);
  // Accepts connections on port 443 and never answers, not even the TLS handshake.
  static std::unique_ptr<SigninService> stalling();

  std::vector<RecordedRequest> requests() const;

 private:
  SigninService() = default;
  void start(const std::vector<std::string>& argv);

  TempDir temp_;
  std::unique_ptr<ChildProcess> server_;
};

class ConnectProxy {
 public:
  static constexpr int kPort = 3128;
  ConnectProxy();
  // The "host:port" of every tunnel opened so far.
  std::vector<std::string> targets() const;

 private:
  TempDir temp_;
  std::unique_ptr<ChildProcess> proxy_;
};

}  // namespace signin_test
