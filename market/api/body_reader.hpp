#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Reading a write request's JSON body into the typed request of its operation.
namespace market::api {

// Collects the problems of one request body, each with its place as in {"loc": ["body",
// ...]}, and throws them together as one core::ValidationError (422) at `finish`. Null counts
// as absent everywhere. Values are only checked for their JSON kind: whether a text reads as
// a number is the operation's business, in its own order. Used by one thread.
class BodyReader {
 public:
  void problem(nlohmann::json loc, const std::string& message, const std::string& type);
  // Throws core::ValidationError listing every problem, when there is any.
  void finish() const;

  // A text under `key` of `object`; `loc` is the place of `object` in the body.
  std::optional<std::string> text(const nlohmann::json& object, const char* key,
                                  nlohmann::json loc);
  // A text the request cannot do without: absent (or null) is a problem of its own, a value of
  // another kind the one `text` records; "" in both cases.
  std::string required_text(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // A whole number given as a JSON integer or an integer text.
  std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key,
                                      nlohmann::json loc);
  bool boolean(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // A JSON number; absent is 0.
  double number(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // A list; absent is empty.
  const nlohmann::json& list(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // A value that must be present: a number or a text, kept as sent.
  nlohmann::json scalar(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // A number, a text or nothing (null), kept as sent.
  nlohmann::json optional_scalar(const nlohmann::json& object, const char* key, nlohmann::json loc);
  // Whether `value` (at `loc`) is an object; records a problem when not.
  bool is_object(const nlohmann::json& value, nlohmann::json loc);
  // The texts of the list under `key`; null entries are left out.
  std::vector<std::string> texts(const nlohmann::json& object, const char* key,
                                 const nlohmann::json& loc);

  // The value under `key`, or null.
  static const nlohmann::json& field(const nlohmann::json& object, const char* key);

 private:
  nlohmann::json problems_ = nlohmann::json::array();
};

}  // namespace market::api
