#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"
#include "market/services/money/payments/sale_payments.hpp"

// Goods received from a supplier: a purchase invoice or goods receipt (`alis`) that adds stock,
// updates the products' costs and books what the shop owes and pays.
namespace market::services {

// One received line. Numbers are kept as sent and read when the line's turn comes, so a
// refusal earlier in the purchase wins over a malformed number.
struct PurchaseLine {
  std::string product_id;
  nlohmann::json qty;       // units, as core::to_qty reads them
  nlohmann::json price;     // kuruş per unit, VAT included unless `price_excl`; null = 0
  nlohmann::json fx_price;  // hundredths of the invoice currency; null = not given
  bool price_excl = false;  // `price` excludes VAT
  double discount_pct = 0;
  std::string lot;
  std::string skt;  // YYYY-MM-DD
  std::vector<std::string> codes;
  nlohmann::json sale_price;  // kuruş; null or 0 leaves the product's sale price alone
};

struct PurchaseRequest {
  std::vector<PurchaseLine> lines;
  std::optional<std::string> party_id;  // the supplier
  std::optional<std::string> warehouse_id;
  std::optional<std::string> date;  // YYYY-MM-DDTHH:MM:SS, stored as given
  std::string supplier_doc_no;
  std::string invoice_kind = "fatura";
  std::optional<std::string> due_date;
  std::string note;
  std::optional<std::string> order_id;  // a supplier order this receipt fulfils
  std::string fx_code;                  // currency of a foreign-currency invoice
  double fx_rate = 0;                   // lira per unit of `fx_code`
  bool allow_expired = false;
  std::vector<PaymentEntry> payments;  // paid at once; none: all on the supplier's account
};

// Receives the goods and commits; returns the new document's full record (as `doc_full` gives
// it, built from the rows just written, lines' `cost` null without `price.view_cost`).
//
// Writes the `alis` document, per line a document line and a stock movement (+qty, kind
// `alis`, the unit cost, lot, expiry, serials), sets each product's `buy_price` to the line's
// unit cost (the VAT-inclusive cost of one unit after the line discount) and, when the line
// names one, its `sale_price` (no price history either way). With a supplier: a ledger entry
// of −total. Each payment above 0 moves money out of the named account or the default account
// of its method's kind, and with a supplier is a ledger entry of +amount. `paid` is what was
// paid, `credit` total − paid (negative when more was paid; no change is given). On a foreign
// currency invoice the ledger entries carry the currency and the amounts in it (÷ rate,
// ties to even); on a lira invoice the currency is empty and those amounts 0. A named order
// receives every line's quantity (`deliver`, which refuses what is not an open supplier order).
//
// Order of checks (each a core::BizError; a refusal stores nothing and draws no number):
// `purchase.make` (403 "yetki"); "Alış satırı yok"; the warehouse ("Depo bulunamadı") or the
// default one; the supplier ("Tedarikçi bulunamadı"); "Dövizli faturada kur girin"; then line by
// line: the product ("Ürün bulunamadı"), the quantity (not a number: "{name}: miktar geçerli bir
// sayı değil"; not above 0: "{name}: miktar sıfırdan büyük olmalı"), unreadable prices, amounts
// beyond 64 bits ("{name}: satır tutarı çok büyük"), the scanned codes (required unless the
// branch's `barkod_zorunlu` is false), "{name}: bitki koruma ürününde son kullanma tarihi
// zorunlu", "{name}: son kullanma tarihi geçmiş ürün stoğa alınamaz ({skt})" unless
// `allow_expired`; then the payments' accounts ("Hesap bulunamadı" or no default account of
// the kind); then the order.
nlohmann::json purchase(Ctx& ctx, const PurchaseRequest& request);

}  // namespace market::services
