/*
 * Cancels a document by marking its movements deleted, changing its status and note, and reversing
 * what it did to orders and instalments. Checks come before changes, and the single commit comes
 * after the audit entry, so a refusal on the way leaves nothing half stored. The document's lines
 * are read once and serve both the reversal and the returned record.
 */
#include "market/services/returns/cancel_doc.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/returns/doc_rows.hpp"
#include "market/services/returns/earlier_returns.hpp"
#include "market/services/returns/installment_reduction.hpp"
#include "market/services/returns/order_take_back.hpp"
#include "market/services/returns/undo_rights.hpp"
#include "market/services/trade/document.hpp"
#include "market/services/trade/order_delivery.hpp"

namespace market::services {
namespace {

using Items = std::vector<std::pair<std::string, std::int64_t>>;

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

void delete_movements(Ctx& ctx, const std::string& doc_id) {
  for (const db::Table* table : {&db::models::stock_moves(), &db::models::ledger(),
                                 &db::models::cash_moves(), &db::models::installments()}) {
    for (const db::RowPtr& row : rows_of_doc(ctx, *table, doc_id)) row->set("deleted", true);
  }
}

// Any other status, an empty one included, passes through unchanged.
std::string status_after_cancel(const std::string& status) {
  if (status == "bildirildi") return "iptal_bekliyor";
  if (status == "bekliyor") return "yok";
  return status;
}

std::vector<db::RowPtr> lines_of(Ctx& ctx, const std::string& doc_id) {
  std::vector<db::RowPtr> lines = rows_of_doc(ctx, db::models::doc_lines(), doc_id);
  sort_lines(lines);
  return lines;
}

// Lines without a product are left out, since orders are adjusted by product id. A product on two
// lines gives two entries, which are applied one after the other.
Items items_of(const std::vector<db::RowPtr>& lines) {
  Items items;
  for (const db::RowPtr& line : lines) {
    if (!line->text("product_id").empty()) {
      items.emplace_back(line->text("product_id"), line->integer("qty"));
    }
  }
  return items;
}

// What undoing the document changes outside its own movements.
void undo_side_effects(Ctx& ctx, const db::Row& doc, const std::vector<db::RowPtr>& lines) {
  const std::string& type = doc.text("doc_type");
  if (type == "satis" || type == "alis") {
    const std::string order_id = doc.text("order_id");
    if (!order_id.empty()) take_back_delivery(ctx, order_id, items_of(lines));
    // Ends here for sales and purchases even without an order; what follows concerns returns only.
    return;
  }
  if (type != "satis_iade" && type != "alis_iade") return;
  const std::string source_id = doc.text("ref_doc_id");
  const db::RowPtr source =
      source_id.empty() ? nullptr : ctx.db.get(db::models::documents(), source_id);
  // The source is fetched by id alone, so its organisation is compared here before its instalments
  // or order are touched.
  if (!source || source->text("org_id") != ctx.org_id) return;
  // The credit is what the return took off the sale's instalments; at 0 there is nothing to
  // restore.
  if (type == "satis_iade" && doc.integer("credit") > 0) {
    restore_installments(ctx, source->id(), doc.integer("credit"));
  }
  const std::string order_id = source->text("order_id");
  if (order_id.empty()) return;
  // The return had lowered the delivered quantities of the source's order, so cancelling it
  // delivers them again, on the sale or the purchase side according to its type.
  deliver(ctx, order_id, type == "satis_iade" ? Deliverer::sale : Deliverer::purchase,
          items_of(lines));
}

}  // namespace

nlohmann::json cancel_doc(Ctx& ctx, std::string_view doc_id, const std::string& reason) {
  begin_undo(ctx);
  const db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  need_undo_rights(ctx, *doc);
  if (doc->text("status") == "iptal") throw core::BizError("Belge zaten iptal");
  if (blank(reason)) throw core::BizError("İptal sebebi yazın");
  // A cancelled return no longer stands, so cancelling the returns first clears the way for their
  // source.
  const std::vector<db::RowPtr> returns = standing_returns(ctx, doc->id());
  if (!returns.empty()) {
    throw core::BizError("Bu belgenin iadesi var (" + returns.front()->text("no") +
                         "). Önce iade belgesini iptal edin.");
  }

  const std::vector<db::RowPtr> lines = lines_of(ctx, doc->id());
  delete_movements(ctx, doc->id());
  doc->set("status", "iptal");
  const std::string note = doc->text("note");
  // An existing note is kept and the reason goes on a new line below it; an empty note gets no
  // leading line break.
  doc->set("note", (note.empty() ? "" : note + "\n") + "İPTAL: " + reason);
  doc->set("bku_status", status_after_cancel(doc->text("bku_status")));
  doc->set("gts_status", status_after_cancel(doc->text("gts_status")));
  undo_side_effects(ctx, *doc, lines);
  ctx.audit("iptal", "documents", doc->id(), doc->text("no") + ": " + reason);
  ctx.db.commit();
  // Every payment and instalment of the document is deleted now: the record shows none.
  return doc_record(ctx, *doc, lines, {}, {});
}

}  // namespace market::services
