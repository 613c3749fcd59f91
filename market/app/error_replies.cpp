/*
 * Builds the JSON replies for failed requests, from an error object or for one of three fixed
 * failures. "detail" is text, except for a validation error, where it is the list of problems.
 * Business errors and the fixed failures add a "code".
 */
#include "market/app/error_replies.hpp"

#include <map>

namespace market::app {

std::string reason_phrase(int status) {
  // Built on the first call and only read afterwards, so worker threads can share it without a
  // lock.
  static const std::map<int, std::string> phrases = {
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {409, "Conflict"},
      {410, "Gone"},
      {413, "Payload Too Large"},
      {415, "Unsupported Media Type"},
      {422, "Unprocessable Entity"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {507, "Insufficient Storage"},
  };
  auto it = phrases.find(status);
  // A status missing from the table, such as 418, gives "Error".
  return it == phrases.end() ? "Error" : it->second;
}

http::Reply reply_for(const core::BizError& error) {
  return http::Reply::json({{"detail", error.msg}, {"code", error.code}}, error.status);
}

http::Reply reply_for(const core::HttpError& error) {
  const std::string detail = error.detail.empty() ? reason_phrase(error.status) : error.detail;
  return http::Reply::json({{"detail", detail}}, error.status);
}

http::Reply reply_for(const core::ValidationError& error) {
  return http::Reply::json({{"detail", error.problems}}, 422);
}

// The 500 reply carries the same "hata" code, so a client tells the two apart by status or text.
http::Reply database_unreachable_reply() {
  return http::Reply::json({{"detail", DATABASE_UNREACHABLE_TEXT}, {"code", "hata"}}, 503);
}

http::Reply unexpected_failure_reply() {
  return http::Reply::json({{"detail", UNEXPECTED_FAILURE_TEXT}, {"code", "hata"}}, 500);
}

http::Reply disk_full_reply() {
  return http::Reply::json({{"detail", DISK_FULL_TEXT}, {"code", "disk_dolu"}}, 507);
}

}  // namespace market::app
