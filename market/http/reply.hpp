#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::http {

// What an endpoint answers: a status, a body with its content type and extra headers.
// The header layer adds the common headers on its way out.
struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply json(const nlohmann::json& value, int status = 200);
  // For replies whose object keys must keep their order (JSON objects are otherwise sorted).
  static Reply ordered_json(const nlohmann::ordered_json& value, int status = 200);
  static Reply text(std::string body, std::string content_type, int status = 200);

  // The value of a header set on this reply, or "" when absent (names compare ignoring case).
  std::string header(std::string_view name) const;
  // Sets a header, replacing any earlier value of the same name.
  void set_header(std::string name, std::string value);
};

}  // namespace market::http
