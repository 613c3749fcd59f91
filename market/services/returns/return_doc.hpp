#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// One line to give back: a line of the source document and the quantity in units, kept as
// sent (read by `quantity_of` when its turn comes).
struct ReturnLine {
  std::string line_id;
  nlohmann::json qty;
};

struct ReturnRequest {
  std::vector<ReturnLine> lines;
  std::optional<std::string> refund_method;  // nakit, kart, havale or cari; see return_sale
  std::string note;
};

// Returns part or all of sale or purchase `source_id` in a new document (`satis_iade` or
// `alis_iade`, dated now), commits, and replies its full record (`doc_full`).
//
// Checks, in order, each a core::BizError that stores nothing: `sale.cancel` (code "yetki",
// 403); the source ("Belge bulunamadı", 404); for a purchase also `purchase.make`; a source
// that is neither a sale nor a purchase: "Yalnızca satış veya alış belgesi iade edilebilir";
// a cancelled source: "İptal edilmiş belge iade edilemez"; a refund method other than the four:
// "Geçersiz iade yöntemi" (the default is `cari` when the source has a party, else `nakit`);
// then per requested line, in order (a `line_id` that is not a line of the source, or a
// quantity not above 0, is skipped): a quantity that does not read ("{name}: miktar geçerli
// bir sayı değil"); a line that standing returns (not cancelled) already took back in full:
// "{name}: bu satırın tamamı zaten iade edildi"; at the end nothing to give back (total 0):
// "İade edilecek satır seçin".
//
// A line gives back at most what it sold less what standing returns took back of it (a
// line named twice in one request shares that cap). What is refunded is the line's share of what
// the source was really paid: its total and VAT less its share of the document discount
// (`paid_per_line`), taken pro rata (`pro_rata`) of the quantity returned so far, less what
// earlier returns of the line refunded; so returning a whole sale, at once or in parts,
// refunds exactly its total. The return line names its source line (`ref_line_id`), keeps
// the source's price, VAT rate and cost, has `total` = the refund, `kdv` = its VAT and
// `discount` = the share of the document discount kept back; it carries the first lot of the
// source line and its expiry and, for a serial-numbered line, the first whole-unit count of
// serials and codes that no standing return gave back yet (otherwise all the line's codes).
// Each line books a stock movement (+ for a sale return, − for a purchase return) in the
// source's warehouse at the source line's cost.
//
// Money: with a party the return is entered in its ledger ("İade {no} ({source no})");
// unless the refund goes to the account (`cari`), a cash movement (kind `iade`) from or to
// the default account of the method's kind and, with a party, the matching payment entry
// ("İade ödemesi {no}"), and `paid` = the total. A sale return to the account lowers the
// sale's open instalments by its total (`reduce_installments`) and keeps what it took in its
// `credit`. A source that delivered an order takes the returned quantities back from it
// (`take_back_delivery`). Audit `iade` with "{no} ← {source no} {total}".
nlohmann::json return_sale(Ctx& ctx, std::string_view source_id, const ReturnRequest& request);

}  // namespace market::services
