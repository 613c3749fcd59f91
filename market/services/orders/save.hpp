#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// One line of a quote or an order. `qty` and `price` are kept as sent and read when the
// line's turn comes, so a refusal of an earlier line wins over a malformed number.
struct OrderLine {
  std::optional<std::string> product_id;  // lines without one are left out
  nlohmann::json qty;                     // units, number or text
  nlohmann::json price;                   // kuruş; null or "": the product's own price
  double discount_pct = 0;
};

struct OrderRequest {
  std::string doc_type;           // teklif, siparis or tsiparis
  std::optional<std::string> id;  // the document to change; none creates one
  std::optional<std::string> party_id;
  std::optional<std::string> party_name;  // a quote's free party name
  std::optional<std::string> valid_until;
  std::optional<std::string> due_date;
  std::string note;
  std::vector<OrderLine> lines;
};

// Saves a quote, a customer order or a supplier order, adds audit "{doc_type}_kaydet" and
// leaves the commit to the caller: its rollback takes everything back and draws no number.
// Returns the document row.
//
// Order of checks (each a core::BizError; nothing is stored on a refusal): "Geçersiz belge
// türü"; for a change, the document ("Belge bulunamadı", 404), which must be a quote or an
// order ("Bu belge teklif / sipariş değil"); the permission of the stored type when changing,
// else of the requested one (`order_permission`, code "yetki"); a change naming another type
// ("Belge türü değiştirilemez ({title})", with the stored type's title); "En az bir ürün
// ekleyin"; the party ("Cari bulunamadı") and "Sipariş için cari seçin" for an order without
// one; a change of a document that is neither `acik` nor `onaylandi` ("Yalnızca açık belge
// düzenlenebilir") or has a delivered line ("Teslimatı başlamış sipariş düzenlenemez"); then
// line by line the product ("Ürün bulunamadı"), a quantity that is no number ("{name}: miktar
// geçerli bir sayı değil") or not above 0 ("{name}: miktar girin"), a price that is no number
// ("{name}: fiyat geçerli bir sayı değil") and amounts beyond 64 bits ("{name}: satır tutarı
// çok büyük", "Sepet tutarı çok büyük").
//
// A change takes the organisation's write lock before reading the document (so no delivery
// can slip in between the checks and the commit), replaces every line and keeps the
// document's type, number, date and status. A new document is numbered, dated now and `acik`.
// Prices default to the product's `buy_price` on a supplier order, else its `sale_price`.
db::RowPtr write_order(Ctx& ctx, const OrderRequest& request);

// `write_order`, then commit; returns the committed document's `order_full`.
nlohmann::json save_order(Ctx& ctx, const OrderRequest& request);

}  // namespace market::services
