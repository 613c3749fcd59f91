#include "market/services/sync/cloud_link.hpp"

#include <utility>

#include "market/core/version.hpp"

namespace market::services {

std::string cloud_reply_message(const std::string& body) {
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_object()) {
    const auto detail = parsed.find("detail");
    if (detail != parsed.end() && detail->is_string()) return detail->get<std::string>();
    if (detail != parsed.end() && !detail->is_null()) return detail->dump();
  }
  return body;
}

CloudLink::CloudLink(std::string base_url, std::string device_token)
    : base_url_(std::move(base_url)), device_token_(std::move(device_token)) {}

nlohmann::json CloudLink::post(std::string_view path, const nlohmann::json& body) const {
  return call("POST", path, body.dump());
}

nlohmann::json CloudLink::get(std::string_view path_and_query) const {
  return call("GET", path_and_query, "");
}

net::HttpResponse CloudLink::exchange(std::string method, std::string_view path,
                                      std::string body) const {
  net::HttpRequest request;
  request.method = std::move(method);
  request.url = base_url_ + std::string(path);
  request.timeout_ms = TIMEOUT_MS;
  request.headers.emplace_back("x-market-version", std::string(core::VERSION));
  if (!device_token_.empty())
    request.headers.emplace_back("Authorization", "Device " + device_token_);
  if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(body);
  try {
    return net::send(request);
  } catch (const net::NetError& e) {
    throw SyncFailure(std::string("Buluta ulaşılamadı: ") + e.what());
  }
}

nlohmann::json CloudLink::call(std::string method, std::string_view path, std::string body) const {
  const net::HttpResponse reply = exchange(std::move(method), path, std::move(body));
  if (reply.status == 401) throw SyncFailure("Cihaz yetkisi iptal edilmiş — yeniden eşleştirin");
  if (!reply.ok()) {
    throw SyncFailure("Bulut yanıtı " + std::to_string(reply.status) + ": " +
                      cloud_reply_message(reply.body));
  }
  nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
  if (!parsed.is_object()) throw SyncFailure("Bulut yanıtı okunamadı");
  return parsed;
}

}  // namespace market::services
