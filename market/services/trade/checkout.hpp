#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"
#include "market/services/money/payments/sale_payments.hpp"

// Checkout: a basket from the sales screen becomes a sale document and, in one transaction,
// everything the sale changes.
namespace market::services {

// One basket line. `qty` and `price` are kept as sent: they are read when the line's turn
// comes (`qty` by core::to_qty; `price` as a whole number, a fraction cut off), so a refusal
// earlier in the sale wins over a malformed number.
struct SaleLine {
  std::string product_id;
  nlohmann::json qty;
  nlohmann::json price;  // null or "": the list price
  double discount_pct = 0;
  std::string lot;  // empty: first expiry first
  std::vector<std::string> codes;
};

struct SaleRequest {
  std::vector<SaleLine> lines;
  std::optional<std::string> party_id;
  std::optional<std::string> warehouse_id;
  std::optional<std::int64_t> price_list;    // 1 or 2; the party's level when absent
  std::optional<std::string> price_list_id;  // the party's named list when absent
  std::optional<std::string> date;           // YYYY-MM-DDTHH:MM:SS, stored as given
  std::optional<std::string> order_id;
  std::string invoice_kind = "fis";
  std::string note;
  nlohmann::json regulatory = nlohmann::json::object();
  bool no_campaign = false;
  nlohmann::json doc_discount;         // kuruş, read as a whole number
  std::vector<PaymentEntry> payments;  // empty: one cash payment of the total
  std::optional<std::string> due_date;
  std::int64_t installments = 1;
};

// Makes the sale and commits it; returns the new document's full record (as `doc_full`
// gives it, built from the rows just written). A non-empty `order_id` is stored on the
// document, and every line's quantity is delivered to that order (`deliver`,
// order_delivery.hpp) after the totals and before the payments; an order a sale cannot
// deliver refuses the sale, and a sale refused at any point delivers nothing.
//
// Order of checks (each a core::BizError; nothing is stored unless the sale completes, and a
// refused sale draws no document number): `sale.make`; "Sepet boş"; the warehouse ("Depo
// bulunamadı") or the default one; the party ("Cari bulunamadı") and "{name} cari kartı
// satışa kapalı (bloke)."; every product ("Ürün bulunamadı"); the regulatory rules; a price
// level or list other than the party's own needs `sale.discount`; then line by line: a
// quantity that does not read as a number ("{name}: miktar geçerli bir sayı değil") or is not
// above 0, a price that does not read as one ("{name}: fiyat geçerli bir sayı değil") or is
// negative, a price below the list price without
// `sale.discount`, a price above the label price, a line discount without `sale.discount`,
// stock short of the line unless the branch allows negative stock (code "stok"), a line
// beyond 64-bit kuruş ("{name}: satır tutarı çok büyük"), the scanned codes, and a serial number
// already sold (on an earlier line, or by a sale that was not taken back); the lot rules; a
// document discount without `sale.discount`; the payment rules. Totals beyond 64 bits refuse with
// "Sepet tutarı çok büyük".
//
// Every line is checked and allocated against the stock before the sale: the session's
// writes stay queued until the commit, so a second line of a product sees what the first
// saw. Every reply masks the lines' `cost` for users without `price.view_cost`.
nlohmann::json checkout(Ctx& ctx, const SaleRequest& request);

}  // namespace market::services
