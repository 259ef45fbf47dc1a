#include "signin_service.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace signin_test {
namespace {

std::string certificate_folder(SigninService::Certificate certificate) {
  const char* root = std::getenv("SIGNIN_TEST_CERTS");
  if (root == nullptr) throw std::runtime_error("SIGNIN_TEST_CERTS is not set: run under with-signin-network");
  switch (certificate) {
    case SigninService::Certificate::good: return std::string(root) + "/good";
    case SigninService::Certificate::other: return std::string(root) + "/other";
    case SigninService::Certificate::untrusted: return std::string(root) + "/untrusted";
  }
  return root;
}

std::unique_ptr<ChildProcess> start_ready(const std::vector<std::string>& argv) {
  auto child = std::make_unique<ChildProcess>(argv);
  const auto line = child->read_line();
  if (line != "ready") throw std::runtime_error(argv[1] + " did not start");
  return child;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

SigninService::SigninService(const nlohmann::json& script, Certificate certificate) {
  const auto script_path = temp_.path() / "script.json";
  std::ofstream(script_path) << script.dump();
  const std::string certs = certificate_folder(certificate);
  const std::string second = certificate_folder(Certificate::other);
  server_ = start_ready({"/usr/bin/python3", SIGNIN_TEST_SERVER, "--cert", certs + "/server.pem", "--key",
                         certs + "/server.key", "--script", script_path.string(), "--record",
                         (temp_.path() / "requests.jsonl").string(), "--second-host", kSecondHost,
                         "--second-cert", second + "/server.pem", "--second-key", second + "/server.key"});
}

std::unique_ptr<SigninService> SigninService::stalling() {
  std::unique_ptr<SigninService> service(new SigninService());
  service->server_ = start_ready({"/usr/bin/python3", SIGNIN_TEST_SERVER, "--stall"});
  return service;
}

std::vector<RecordedRequest> SigninService::requests() const {
  std::vector<RecordedRequest> seen;
  std::istringstream lines(read_file(temp_.path() / "requests.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto entry = nlohmann::json::parse(line);
    RecordedRequest request{entry["method"], entry["path"], {}, entry["body"]};
    for (const auto& header : entry["headers"]) request.headers.emplace_back(header[0], header[1]);
    seen.push_back(std::move(request));
  }
  return seen;
}

ConnectProxy::ConnectProxy() {
  proxy_ = start_ready({"/usr/bin/python3", SIGNIN_TEST_PROXY, "--port", std::to_string(kPort), "--record",
                        (temp_.path() / "tunnels.txt").string()});
}

std::vector<std::string> ConnectProxy::targets() const {
  std::vector<std::string> seen;
  std::istringstream lines(read_file(temp_.path() / "tunnels.txt"));
  for (std::string line; std::getline(lines, line);) seen.push_back(line);
  return seen;
}

}  // namespace signin_test
