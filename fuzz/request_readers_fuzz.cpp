// libFuzzer target for the readers of write-request bodies and report queries: every body
// that reads as a JSON object goes through each of them. A reader may only refuse with
// core::ValidationError or core::BizError; what it keeps goes back out as JSON (a stored
// note, an echoed problem), so it must always render. Built by CMake with MARKET_FUZZ and
// run by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "market/api/money/cash_requests.hpp"
#include "market/api/money/check_requests.hpp"
#include "market/api/orders/order_request.hpp"
#include "market/api/pricing/bulk_price_request.hpp"
#include "market/api/purchases/purchase_request.hpp"
#include "market/api/reports/report_params.hpp"
#include "market/api/stock/operation_requests.hpp"
#include "market/api/trade/sale_request.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/json_object.hpp"
#include "market/http/request.hpp"

namespace {

using nlohmann::json;
namespace services = market::services;

// What a reader kept as text or as JSON, gathered into one document to be written out.
class Kept {
 public:
  void add(const std::string& text) { all_.push_back(text); }
  void add(const json& value) { all_.push_back(value); }
  void add(const std::optional<std::string>& text) {
    if (text) add(*text);
  }
  void add(const std::vector<std::string>& texts) {
    for (const auto& text : texts) add(text);
  }
  template <typename... Values>
  void add_all(const Values&... values) {
    (add(values), ...);
  }
  void dump() const { (void)all_.dump(); }

 private:
  json all_ = json::array();
};

void keep_payments(Kept& kept, const std::vector<services::PaymentEntry>& payments) {
  for (const auto& p : payments) kept.add_all(p.method, p.amount, p.account_id);
}

void keep(Kept& kept, const services::SaleRequest& r) {
  for (const auto& l : r.lines) kept.add_all(l.product_id, l.qty, l.price, l.lot, l.codes);
  kept.add_all(r.party_id, r.warehouse_id, r.price_list_id, r.date, r.order_id, r.invoice_kind,
               r.note, r.regulatory, r.doc_discount, r.due_date);
  keep_payments(kept, r.payments);
}

void keep(Kept& kept, const services::PurchaseRequest& r) {
  for (const auto& l : r.lines)
    kept.add_all(l.product_id, l.qty, l.price, l.fx_price, l.lot, l.skt, l.codes, l.sale_price);
  kept.add_all(r.party_id, r.warehouse_id, r.date, r.supplier_doc_no, r.invoice_kind, r.due_date,
               r.note, r.order_id, r.fx_code);
  keep_payments(kept, r.payments);
}

void keep(Kept& kept, const services::OrderRequest& r) {
  for (const auto& l : r.lines) kept.add_all(l.product_id, l.qty, l.price);
  kept.add_all(r.doc_type, r.id, r.party_id, r.party_name, r.valid_until, r.due_date, r.note);
}

void keep(Kept& kept, const services::AdjustRequest& r) {
  kept.add_all(r.product_id, r.warehouse_id, r.kind, r.qty, r.lot, r.skt, r.serials, r.note);
}

void keep(Kept& kept, const services::TransferRequest& r) {
  for (const auto& l : r.lines) kept.add_all(l.product_id, l.qty, l.lot, l.skt);
  kept.add_all(r.from_id, r.to_id);
}

void keep(Kept& kept, const services::CollectRequest& r) {
  kept.add_all(r.party_id, r.direction, r.method, r.account_id, r.date, r.description,
               r.installment_id);
}

void keep(Kept& kept, const services::ExpenseRequest& r) {
  kept.add_all(r.account_id, r.category_id, r.direction, r.method, r.date, r.description);
}

void keep(Kept& kept, const services::AccountTransferRequest& r) {
  kept.add_all(r.from_id, r.to_id, r.date, r.description);
}

void keep(Kept& kept, const services::CloseDayRequest& r) {
  kept.add_all(r.date, r.note);
}

void keep(Kept& kept, const services::CheckRequest& r) {
  kept.add_all(r.party_id, r.amount, r.due_date, r.direction, r.kind, r.serial_no, r.bank,
               r.branch_name, r.drawer, r.guarantor, r.note);
}

void keep(Kept& kept, const services::CheckActionRequest& r) {
  kept.add_all(r.action, r.account_id, r.party_id);
}

void keep(Kept& kept, const services::BulkPriceRequest& r) {
  kept.add_all(r.field, r.mode, r.value, r.category_id, r.brand, r.kind);
  if (r.product_ids) kept.add(*r.product_ids);
}

void keep(Kept& kept, const std::string& status) {
  kept.add(status);
}

void keep(Kept& kept, const services::ReportParams& r) {
  kept.add_all(r.from, r.to, r.warehouse_id, r.account_id);
}

// Runs one reader; its documented refusals end it quietly once written out as the server
// answers them (the problems carry the body's own key names).
template <typename Reader>
void read_with(Reader reader) {
  try {
    Kept kept;
    keep(kept, reader());
    kept.dump();
  } catch (const market::core::ValidationError& e) {
    (void)json{{"detail", e.problems}}.dump();
  } catch (const market::core::BizError& e) {
    (void)json{{"detail", e.msg}, {"code", e.code}}.dump();
  }
}

// The object's members as a query string's parameters: texts as they are, other values as
// their JSON text.
httplib::Request query_of(const json& object) {
  httplib::Request raw;
  for (const auto& [key, value] : object.items())
    raw.params.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto read = market::core::read_json_object(input);
  if (read.problem != market::core::JsonObjectProblem::none) return 0;
  const json& body = read.value;

  namespace api = market::api;
  read_with([&] { return api::trade::read_sale_request(body); });
  read_with([&] { return api::purchases::read_purchase_request(body); });
  read_with([&] { return api::orders::read_order_request(body); });
  read_with([&] { return api::stock::read_adjust_request(body); });
  read_with([&] { return api::stock::read_transfer_request(body); });
  read_with([&] { return api::money::read_collect_request(body); });
  read_with([&] { return api::money::read_expense_request(body); });
  read_with([&] { return api::money::read_transfer_request(body); });
  read_with([&] { return api::money::read_close_day_request(body); });
  read_with([&] { return api::money::read_check_request(body); });
  read_with([&] { return api::money::read_check_action_request(body); });
  read_with([&] { return api::pricing::read_bulk_price_request(body); });
  read_with([&] { return api::orders::read_status(body); });

  const httplib::Request raw = query_of(body);
  const market::http::ApiRequest request(raw, "", {}, false);
  read_with([&] { return api::reports::report_params(request); });
  return 0;
}
