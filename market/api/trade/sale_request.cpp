#include "market/api/trade/sale_request.hpp"

#include <string>

#include "market/core/errors.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::api::trade {
namespace {

using nlohmann::json;

// Collects the problems of one request, each with its place as in {"loc": ["body", ...]}.
class Reader {
 public:
  void problem(json loc, const std::string& message, const std::string& type) {
    loc.insert(loc.begin(), "body");
    problems_.push_back({{"loc", std::move(loc)}, {"msg", message}, {"type", type}});
  }
  void finish() const {
    if (!problems_.empty()) throw core::ValidationError(problems_);
  }

  std::optional<std::string> text(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    loc.push_back(key);
    problem(std::move(loc), "Metin olmalı", "type_error.str");
    return std::nullopt;
  }

  std::optional<std::int64_t> integer(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_number_integer() || v.is_string()) {
      try {
        return services::integer_or_none(v, key);
      } catch (const core::BizError&) {
      }
    }
    loc.push_back(key);
    problem(std::move(loc), "Geçerli bir tamsayı değil", "type_error.integer");
    return std::nullopt;
  }

  bool boolean(const json& object, const char* key) {
    const json& v = field(object, key);
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    problem({key}, "Geçerli bir mantıksal değer değil", "type_error.bool");
    return false;
  }

  double number(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_null()) return 0;
    if (v.is_number()) return v.get<double>();
    loc.push_back(key);
    problem(std::move(loc), "Sayı olmalı", "type_error.float");
    return 0;
  }

  // A list under `key`; absent or null is empty. Problems name `key` when it is no list.
  const json& list(const json& object, const char* key, json loc) {
    static const json empty = json::array();
    const json& v = field(object, key);
    if (v.is_null()) return empty;
    if (v.is_array()) return v;
    loc.push_back(key);
    problem(std::move(loc), "Liste olmalı", "type_error.list");
    return empty;
  }

  // A value that must be present: a number or a text.
  json scalar(const json& object, const char* key, json loc) {
    const json& v = field(object, key);
    if (v.is_number() || v.is_string()) return v;
    loc.push_back(key);
    if (v.is_null()) {
      problem(std::move(loc), "Alan zorunlu", "value_error.missing");
    } else {
      problem(std::move(loc), "Sayı veya metin olmalı", "type_error");
    }
    return nullptr;
  }

  static const json& field(const json& object, const char* key) {
    static const json absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
  }

 private:
  json problems_ = json::array();
};

bool is_object(Reader& r, const json& value, json loc) {
  if (value.is_object()) return true;
  r.problem(std::move(loc), "Nesne olmalı", "type_error.dict");
  return false;
}

std::vector<std::string> texts(Reader& r, const json& line, const json& loc) {
  std::vector<std::string> out;
  const json& codes = r.list(line, "codes", loc);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].is_string()) {
      out.push_back(codes[i].get<std::string>());
    } else if (!codes[i].is_null()) {
      json at = loc;
      at.push_back("codes");
      at.push_back(i);
      r.problem(std::move(at), "Metin olmalı", "type_error.str");
    }
  }
  return out;
}

services::SaleLine read_line(Reader& r, const json& line, std::size_t index) {
  const json loc = {"lines", index};
  services::SaleLine out;
  if (!is_object(r, line, loc)) return out;
  const auto product = r.text(line, "product_id", loc);
  if (!product) r.problem({"lines", index, "product_id"}, "Alan zorunlu", "value_error.missing");
  out.product_id = product.value_or("");
  out.qty = r.scalar(line, "qty", loc);
  const json& price = Reader::field(line, "price");
  if (price.is_null() || price.is_number() || price.is_string()) {
    out.price = price;
  } else {
    r.problem({"lines", index, "price"}, "Sayı olmalı", "type_error.integer");
  }
  out.discount_pct = r.number(line, "discount_pct", loc);
  out.lot = r.text(line, "lot", loc).value_or("");
  out.codes = texts(r, line, loc);
  return out;
}

std::vector<services::PaymentEntry> read_payments(Reader& r, const json& body) {
  std::vector<services::PaymentEntry> out;
  const json& list = r.list(body, "payments", json::array());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json loc = {"payments", i};
    if (!is_object(r, list[i], loc)) continue;
    services::PaymentEntry entry;
    entry.method = r.text(list[i], "method", loc).value_or("");
    entry.amount = Reader::field(list[i], "amount");
    entry.account_id = r.text(list[i], "account_id", loc);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

services::SaleRequest read_sale_request(const json& body) {
  Reader r;
  services::SaleRequest out;
  const json& lines = r.list(body, "lines", json::array());
  for (std::size_t i = 0; i < lines.size(); ++i) out.lines.push_back(read_line(r, lines[i], i));
  const json none = json::array();
  out.party_id = r.text(body, "party_id", none);
  out.warehouse_id = r.text(body, "warehouse_id", none);
  out.price_list = r.integer(body, "price_list", none);
  out.price_list_id = r.text(body, "price_list_id", none);
  out.date = r.text(body, "date", none);
  out.order_id = r.text(body, "order_id", none);
  out.invoice_kind = r.text(body, "invoice_kind", none).value_or("fis");
  out.note = r.text(body, "note", none).value_or("");
  const json& regulatory = Reader::field(body, "regulatory");
  if (regulatory.is_object()) {
    out.regulatory = regulatory;
  } else if (!regulatory.is_null()) {
    r.problem({"regulatory"}, "Nesne olmalı", "type_error.dict");
  }
  out.no_campaign = r.boolean(body, "no_campaign");
  out.doc_discount = Reader::field(body, "doc_discount");
  out.payments = read_payments(r, body);
  out.due_date = r.text(body, "due_date", none);
  out.installments = r.integer(body, "installments", none).value_or(1);
  r.finish();
  return out;
}

}  // namespace market::api::trade
