/*
 * Checks the JSON kind of each field a caller asks for and gathers the mismatches instead of
 * stopping at the first. The readers that take a key look it up through `field`, which makes an
 * absent key look like null, and on a wrong kind they record a problem and return a neutral value
 * such as nullopt, "" or 0. Callers can therefore read on after a mistake, but must call `finish`
 * before they use the values.
 */
#include "market/api/body_reader.hpp"

#include "market/core/errors.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::api {

using nlohmann::json;

namespace {

json at(json loc, const char* key) {
  loc.push_back(key);
  return loc;
}

}  // namespace

void BodyReader::problem(json loc, const std::string& message, const std::string& type) {
  // `loc` must be a JSON array: ["lines", 2, "qty"] is stored as ["body", "lines", 2, "qty"].
  loc.insert(loc.begin(), "body");
  problems_.push_back({{"loc", std::move(loc)}, {"msg", message}, {"type", type}});
}

void BodyReader::finish() const {
  if (!problems_.empty()) throw core::ValidationError(problems_);
}

std::optional<std::string> BodyReader::text(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return v.get<std::string>();
  problem(at(std::move(loc), key), "Metin olmalı", "type_error.str");
  return std::nullopt;
}

std::string BodyReader::required_text(const json& object, const char* key, json loc) {
  // `text` accepts null silently, so absence has to be caught first. An empty text counts as
  // present.
  if (field(object, key).is_null()) {
    problem(at(std::move(loc), key), "Alan zorunlu", "value_error.missing");
    return "";
  }
  return text(object, key, std::move(loc)).value_or("");
}

std::optional<std::int64_t> BodyReader::integer(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_null()) return std::nullopt;
  // 2.0 is a floating-point number in JSON and goes straight to the problem below. A text that the
  // service cannot read throws `BizError`, which ends in the same problem.
  if (v.is_number_integer() || v.is_string()) {
    try {
      return services::integer_or_none(v, key);
    } catch (const core::BizError&) {
    }
  }
  problem(at(std::move(loc), key), "Geçerli bir tamsayı değil", "type_error.integer");
  return std::nullopt;
}

bool BodyReader::boolean(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  problem(at(std::move(loc), key), "Geçerli bir mantıksal değer değil", "type_error.bool");
  return false;
}

double BodyReader::number(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_null()) return 0;
  if (v.is_number()) return v.get<double>();
  problem(at(std::move(loc), key), "Sayı olmalı", "type_error.float");
  return 0;
}

const json& BodyReader::list(const json& object, const char* key, json loc) {
  // The result is a reference, so the empty list must outlive the call. A list that is found lives
  // inside `object`, which the caller must keep alive while using it.
  static const json empty = json::array();
  const json& v = field(object, key);
  if (v.is_null()) return empty;
  if (v.is_array()) return v;
  problem(at(std::move(loc), key), "Liste olmalı", "type_error.list");
  return empty;
}

json BodyReader::scalar(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_number() || v.is_string()) return v;
  if (v.is_null()) {
    problem(at(std::move(loc), key), "Alan zorunlu", "value_error.missing");
  } else {
    problem(at(std::move(loc), key), "Sayı veya metin olmalı", "type_error");
  }
  return nullptr;
}

json BodyReader::optional_scalar(const json& object, const char* key, json loc) {
  const json& v = field(object, key);
  if (v.is_null() || v.is_number() || v.is_string()) return v;
  problem(at(std::move(loc), key), "Sayı olmalı", "type_error.integer");
  return nullptr;
}

bool BodyReader::is_object(const json& value, json loc) {
  if (value.is_object()) return true;
  problem(std::move(loc), "Nesne olmalı", "type_error.dict");
  return false;
}

std::vector<std::string> BodyReader::texts(const json& object, const char* key, const json& loc) {
  std::vector<std::string> out;
  const json& items = list(object, key, loc);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].is_string()) {
      out.push_back(items[i].get<std::string>());
    } else if (!items[i].is_null()) {
      // The index counts skipped nulls too: ["a", null, 5] returns only "a" and places the problem
      // at index 2, where the sender will find it.
      json place = at(loc, key);
      place.push_back(i);
      problem(std::move(place), "Metin olmalı", "type_error.str");
    }
  }
  return out;
}

const json& BodyReader::field(const json& object, const char* key) {
  // One lasting null stands for every absent key, so the returned reference stays valid after the
  // call.
  static const json absent;
  const auto it = object.find(key);
  return it == object.end() ? absent : *it;
}

}  // namespace market::api
