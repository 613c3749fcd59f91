#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/net/http_client.hpp"

namespace market::services {

// A sync cycle that could not be completed; `what()` is the Turkish text shown to the user.
struct SyncFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of a refusing cloud reply: its `detail` when the body is JSON with one, else the
// body itself.
std::string cloud_reply_message(const std::string& body);

// The shop computer's calls to its cloud: JSON both ways, "Device {token}" and the program
// version in the headers, a 30 s time-out on every call. Holds no connection; safe to use
// from one thread at a time.
class CloudLink {
 public:
  static constexpr std::int64_t TIMEOUT_MS = 30000;

  // `base_url` without a trailing "/"; `device_token` may be empty (no device header).
  CloudLink(std::string base_url, std::string device_token);

  // The reply body of a successful call. Throws SyncFailure: with "Cihaz yetkisi iptal
  // edilmiş — yeniden eşleştirin" on status 401, with the status and the cloud's message on
  // any other failing status, with the network's words when no answer came, and when the
  // answer is not a JSON object.
  nlohmann::json post(std::string_view path, const nlohmann::json& body) const;
  nlohmann::json get(std::string_view path_and_query) const;

  // The cloud's answer, whatever its status. Throws SyncFailure when no answer came.
  net::HttpResponse exchange(std::string method, std::string_view path, std::string body) const;

  const std::string& base_url() const { return base_url_; }

 private:
  nlohmann::json call(std::string method, std::string_view path, std::string body) const;

  std::string base_url_;
  std::string device_token_;
};

}  // namespace market::services
