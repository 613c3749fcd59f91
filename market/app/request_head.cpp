/*
 * Checks a request by its head alone and yields either a ready refusal or std::nullopt. The first
 * invalid piece of text found decides the reply, in the order path, query parameters, headers.
 */
#include "market/app/request_head.hpp"

#include "market/app/error_replies.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/http/request.hpp"

namespace market::app {
namespace {

http::Reply refused(const std::string& text) {
  return reply_for(core::HttpError(400, text));
}

}  // namespace

std::optional<http::Reply> refuse_text_not_utf8(const httplib::Request& request) {
  if (!core::is_valid_utf8(request.path)) return refused("İstek adresi geçerli UTF-8 metin değil");
  for (const auto& [name, value] : request.params) {
    if (!core::is_valid_utf8(name) || !core::is_valid_utf8(value)) {
      return refused("Sorgu parametresi geçerli UTF-8 metin değil");
    }
  }
  for (const auto& [name, value] : request.headers) {
    // The name is checked before the value because the refusal of a value quotes the name, which
    // must itself be valid UTF-8 to go into a JSON reply.
    if (!core::is_valid_utf8(name)) return refused("İstek başlığı geçerli UTF-8 metin değil");
    if (!core::is_valid_utf8(value)) {
      return refused("İstek başlığı geçerli UTF-8 metin değil: " + name);
    }
  }
  return std::nullopt;
}

std::optional<http::Reply> refuse_form_body(const httplib::Request& request) {
  if (!request.is_multipart_form_data()) return std::nullopt;
  return reply_for(core::ValidationError(nlohmann::json::array({http::validation_problem(
      "body", "", "İstek gövdesi JSON olarak gönderilmeli", "type_error.content_type")})));
}

// A chunked body declares no length and gives 0, so 0 does not mean an empty body. The body reader
// uses this only to reserve memory, capped at the route's limit.
std::size_t declared_body_length(const httplib::Request& request) {
  return request.get_header_value<std::uint64_t>("Content-Length");
}

}  // namespace market::app
