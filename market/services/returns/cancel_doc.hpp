#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Cancels document `doc_id` of any type (sales, purchases, returns, orders, write-offs) and
// commits; returns its full record (`doc_full`).
//
// Checks, in order, each a core::BizError that stores nothing: `sale.cancel` (code "yetki",
// 403); the document ("Belge bulunamadı", 404); for a purchase, a purchase return or a
// supplier order also `purchase.make`; "Belge zaten iptal"; a reason that is empty or blank:
// "İptal sebebi yazın"; a document with a return that still stands: "Bu belgenin iadesi var
// ({no}). Önce iade belgesini iptal edin." (the first standing return's number).
//
// Then: every non-deleted `stock_moves`, `ledger`, `cash_moves` and `installments` row of the
// organisation whose `doc_id` is the document (all branches) is marked deleted; the lines
// stay. Status `iptal`; the note gets the line "İPTAL: {reason}". Each reporting status (BKÜ
// and GTS) goes from `bildirildi` to `iptal_bekliyor` and from `bekliyor` to `yok`.
// A sale or purchase that delivered an order gives its lines' quantities back
// (`take_back_delivery`). A return gives back to the source's order what it had taken back
// of it (`deliver`), and a sale return that had lowered the sale's instalments restores them
// by what it took (its `credit`, `restore_installments`). Audit `iptal` with "{no}: {reason}".
nlohmann::json cancel_doc(Ctx& ctx, std::string_view doc_id, const std::string& reason);

}  // namespace market::services
