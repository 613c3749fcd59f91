#include "market/api/orders/order_request.hpp"

#include "market/core/errors.hpp"

namespace market::api::orders {
namespace {

using nlohmann::json;

// Collects the problems of one body, each with its place as in {"loc": ["body", ...]}.
class Problems {
 public:
  // The text at `key` of `object`, nullopt when absent or null; another kind is a problem.
  std::optional<std::string> text(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_string()) return v.get<std::string>();
    if (!v.is_null()) add(at(std::move(loc), key), "Metin olmalı", "type_error.str");
    return std::nullopt;
  }

  // A number or a text, kept as sent (null when absent).
  json scalar(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_null() || v.is_number() || v.is_string()) return v;
    add(at(std::move(loc), key), "Sayı veya metin olmalı", "type_error");
    return nullptr;
  }

  double number(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_number()) return v.get<double>();
    if (!v.is_null()) add(at(std::move(loc), key), "Sayı olmalı", "type_error.float");
    return 0;
  }

  void add(json loc, const char* message, const char* type) {
    loc.insert(loc.begin(), "body");
    list_.push_back({{"loc", std::move(loc)}, {"msg", message}, {"type", type}});
  }

  void finish() const {
    if (!list_.empty()) throw core::ValidationError(list_);
  }

  static const json& field(const json& object, const char* key) {
    static const json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
  }

 private:
  static json at(json loc, const char* key) {
    loc.push_back(key);
    return loc;
  }

  json list_ = json::array();
};

std::vector<services::OrderLine> read_lines(Problems& p, const json& body) {
  std::vector<services::OrderLine> out;
  const json& lines = Problems::field(body, "lines");
  if (lines.is_null()) return out;
  if (!lines.is_array()) {
    p.add({"lines"}, "Liste olmalı", "type_error.list");
    return out;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const json loc = {"lines", i};
    if (!lines[i].is_object()) {
      p.add(loc, "Nesne olmalı", "type_error.dict");
      continue;
    }
    out.push_back({p.text(lines[i], "product_id", loc), p.scalar(lines[i], "qty", loc),
                   p.scalar(lines[i], "price", loc), p.number(lines[i], "discount_pct", loc)});
  }
  return out;
}

}  // namespace

services::OrderRequest read_order_request(const json& body) {
  Problems p;
  services::OrderRequest out;
  const json none = json::array();
  const auto doc_type = p.text(body, "doc_type", none);
  if (!doc_type && Problems::field(body, "doc_type").is_null()) {
    p.add({"doc_type"}, "Alan zorunlu", "value_error.missing");
  }
  out.doc_type = doc_type.value_or("");
  out.id = p.text(body, "id", none);
  out.party_id = p.text(body, "party_id", none);
  out.party_name = p.text(body, "party_name", none);
  out.valid_until = p.text(body, "valid_until", none);
  out.due_date = p.text(body, "due_date", none);
  out.note = p.text(body, "note", none).value_or("");
  out.lines = read_lines(p, body);
  p.finish();
  return out;
}

std::string read_status(const json& body) {
  Problems p;
  const auto status = p.text(body, "status", json::array());
  if (!status && Problems::field(body, "status").is_null()) {
    p.add({"status"}, "Alan zorunlu", "value_error.missing");
  }
  p.finish();
  return status.value_or("");
}

}  // namespace market::api::orders
