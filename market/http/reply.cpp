/*
 * Builds replies and looks after their headers. Both JSON forms go through one template, so they
 * differ only in the key order their container keeps. Headers are a plain list searched without
 * regard to case.
 */
#include "market/http/reply.hpp"

#include <algorithm>

#include "market/core/text/ascii.hpp"
#include "market/http/json_text.hpp"

namespace market::http {

namespace {

template <class Json>
Reply json_reply(const Json& value, int status) {
  Reply reply;
  reply.status = status;
  reply.body = json_text(value);
  return reply;
}

}  // namespace

Reply Reply::json(const nlohmann::json& value, int status) {
  return json_reply(value, status);
}

Reply Reply::ordered_json(const nlohmann::ordered_json& value, int status) {
  return json_reply(value, status);
}

Reply Reply::text(std::string body, std::string content_type, int status) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.content_type = std::move(content_type);
  return reply;
}

std::string Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (core::equals_ignoring_case(key, name)) return value;
  }
  return "";
}

void Reply::set_header(std::string name, std::string value) {
  // Erasing must come first, while `name` is still intact: the next line moves it away. Setting
  // "etag" removes an "ETag" and puts the new pair last.
  std::erase_if(headers, [&](const auto& h) { return core::equals_ignoring_case(h.first, name); });
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace market::http
