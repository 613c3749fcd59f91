#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace market::core {

// A broken business rule. The application answers it with `status` and the envelope
// {"detail": msg, "code": code}; because operations commit last, nothing of the failed
// operation is stored.
struct BizError : std::runtime_error {
  std::string msg;
  std::string code;
  int status;

  explicit BizError(std::string message, std::string error_code = "hata", int http_status = 400)
      : std::runtime_error(message),
        msg(std::move(message)),
        code(std::move(error_code)),
        status(http_status) {}
};

// A refusal by a guard or an endpoint: answered as {"detail": detail} with no `code`.
// An empty detail is replaced by the status's standard reason phrase.
struct HttpError : std::runtime_error {
  int status;
  std::string detail;

  explicit HttpError(int http_status, std::string text = "")
      : std::runtime_error(text), status(http_status), detail(std::move(text)) {}
};

// A request that does not read as declared (a body that is not a JSON object, a query
// parameter of the wrong type): answered 422 with `detail` = the list of problems.
struct ValidationError : std::runtime_error {
  nlohmann::json problems;

  explicit ValidationError(nlohmann::json list)
      : std::runtime_error("validation"), problems(std::move(list)) {}
};

}  // namespace market::core
