/*
 * Sends GET, POST and DELETE requests to a test server and turns each reply into a status and a
 * JSON body. All the calls add the token in `with_token` and end in `read`.
 */
#include "tests/support/api_client.hpp"

#include <stdexcept>

namespace market::test {
namespace {

ApiReply read(const httplib::Result& result) {
  // A failed connection ends the test with an exception instead of looking like a reply with some
  // status.
  if (!result) throw std::runtime_error("no reply from the test server");
  // With exceptions turned off, a body that is not JSON gives a discarded value, which
  // is_discarded() detects, so the status can still be checked.
  return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

httplib::Headers with_token(httplib::Headers headers, const std::string& token) {
  // An empty token sends no Authorization header at all, as for an anonymous call.
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return headers;
}

}  // namespace

ApiReply ApiClient::get(const std::string& path, const std::string& token,
                        httplib::Headers headers) const {
  return read(client_->Get(path.c_str(), with_token(std::move(headers), token)));
}

ApiReply ApiClient::post(const std::string& path, const nlohmann::json& body,
                         const std::string& token, httplib::Headers headers) const {
  return post_text(path, body.dump(), token, std::move(headers));
}

ApiReply ApiClient::post_text(const std::string& path, const std::string& text,
                              const std::string& token, httplib::Headers headers) const {
  return read(
      client_->Post(path.c_str(), with_token(std::move(headers), token), text, "application/json"));
}

ApiReply ApiClient::del(const std::string& path, const std::string& token,
                        httplib::Headers headers) const {
  return read(client_->Delete(path.c_str(), with_token(std::move(headers), token)));
}

}  // namespace market::test
