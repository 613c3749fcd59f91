/*
 * Gives endpoints checked access to a request's path parameters, headers, query and JSON body. The
 * body is parsed on the first call of `body()` and the result kept for later calls, while query
 * values are converted anew on each call. Input that does not fit is thrown as a
 * core::ValidationError carrying a list with one problem, in the shape `validation_problem`
 * builds.
 */
#include "market/http/request.hpp"

#include <charconv>

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/json_object.hpp"

namespace market::http {
namespace {

bool is_json_content_type(const std::string& value) {
  // Parameters after ';' are dropped before comparing, so "Application/JSON; charset=utf-8"
  // passes, as does "application/problem+json", but "text/json" does not.
  const std::string type = core::ascii_lower(core::trim(value.substr(0, value.find(';'))));
  return type == "application/json" ||
         (core::starts_with(type, "application/") && type.size() > 5 && type.ends_with("+json"));
}

// Blank as core::trim counts it, without copying what may be a long body.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Being [[noreturn]], it lets the cases of the switch in `body()` end without a break.
[[noreturn]] void refuse_body(const std::string& message, const std::string& type) {
  throw core::ValidationError(
      nlohmann::json::array({validation_problem("body", "", message, type)}));
}

}  // namespace

nlohmann::json validation_problem(const std::string& where, const std::string& name,
                                  const std::string& message, const std::string& type) {
  nlohmann::json loc = nlohmann::json::array({where});
  // An empty name leaves only the place, as in ["body"]; a query problem gives ["query", "page"].
  if (!name.empty()) loc.push_back(name);
  return {{"loc", loc}, {"msg", message}, {"type", type}};
}

ApiRequest::ApiRequest(const httplib::Request& raw, std::string_view body,
                       std::map<std::string, std::string> path_params,
                       bool json_content_type_required)
    : raw_(raw),
      body_text_(body),
      path_params_(std::move(path_params)),
      json_content_type_required_(json_content_type_required) {}

const std::string& ApiRequest::path_param(const std::string& name) const {
  // Throws std::out_of_range for a name the route's pattern did not supply.
  return path_params_.at(name);
}

std::string ApiRequest::header(const std::string& name) const {
  return raw_.get_header_value(name);
}

const nlohmann::json& ApiRequest::body() const {
  if (body_) return *body_;
  // Checked before the content type, so a request without a body needs no Content-Type and reads
  // as an empty object.
  if (is_blank(body_text_)) {
    body_ = nlohmann::json::object();
    return *body_;
  }
  if (json_content_type_required_ && !is_json_content_type(header("Content-Type"))) {
    refuse_body("İstek gövdesi JSON olarak gönderilmeli", "type_error.content_type");
  }
  core::JsonObjectRead read = core::read_json_object(body_text_);
  switch (read.problem) {
    case core::JsonObjectProblem::none:
      break;
    case core::JsonObjectProblem::not_an_object:
      refuse_body("İstek gövdesi bir JSON nesnesi olmalı", "type_error.dict");
    case core::JsonObjectProblem::not_json:
      refuse_body("İstek gövdesi geçerli JSON değil", "value_error.json");
    case core::JsonObjectProblem::too_deep:
      refuse_body(
          "İstek gövdesi en çok " + std::to_string(core::MAX_JSON_DEPTH) + " düzey iç içe olabilir",
          "value_error.json.depth");
  }
  // Stored only after every check has passed, so a refused body is refused again on the next call.
  body_ = std::move(read.value);
  return *body_;
}

std::optional<std::string> ApiRequest::query(const std::string& name) const {
  if (!raw_.has_param(name)) return std::nullopt;
  return raw_.get_param_value(name);
}

long long ApiRequest::query_int(const std::string& name, long long fallback) const {
  const auto text = query(name);
  if (!text) return fallback;
  long long value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // The whole text must be one number in range: "12x" stops early, "+5" and " 5" do not parse, and
  // an overflow sets `ec`. An empty value is refused too; the fallback serves only an absent
  // parameter.
  if (text->empty() || ec != std::errc() || ptr != end) {
    throw core::ValidationError(nlohmann::json::array(
        {validation_problem("query", name, "Geçerli bir tamsayı değil", "type_error.integer")}));
  }
  return value;
}

bool ApiRequest::query_bool(const std::string& name, bool fallback) const {
  const auto text = query(name);
  if (!text) return fallback;
  const std::string word = core::ascii_lower(*text);
  for (const char* yes : {"1", "true", "on", "yes"}) {
    if (word == yes) return true;
  }
  for (const char* no : {"0", "false", "off", "no"}) {
    if (word == no) return false;
  }
  // A word in neither list, the empty one included, is refused rather than read as false.
  throw core::ValidationError(nlohmann::json::array(
      {validation_problem("query", name, "Geçerli bir mantıksal değer değil", "type_error.bool")}));
}

}  // namespace market::http
