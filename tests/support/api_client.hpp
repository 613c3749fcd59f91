#pragma once

#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace market::test {

// A reply as tests read it: the status and the body parsed as JSON (null when it is not).
struct ApiReply {
  int status = 0;
  nlohmann::json body;
};

// JSON calls against a test server, optionally with an access token and extra headers.
class ApiClient {
 public:
  explicit ApiClient(std::unique_ptr<httplib::Client> client) : client_(std::move(client)) {}

  ApiReply get(const std::string& path, const std::string& token = "",
               httplib::Headers headers = {}) const;
  ApiReply post(const std::string& path, const nlohmann::json& body, const std::string& token = "",
                httplib::Headers headers = {}) const;
  // A POST of `text` as it is, sent as JSON: for bodies the JSON library will not write.
  ApiReply post_text(const std::string& path, const std::string& text,
                     const std::string& token = "", httplib::Headers headers = {}) const;
  ApiReply del(const std::string& path, const std::string& token = "",
               httplib::Headers headers = {}) const;

 private:
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace market::test
