/*
 * Prints a document's receipt on the branch's register and writes the outcome back to the
 * document. The first overload picks the driver from the branch's settings; the second loads the
 * document, drives the register, then sets the columns, audits and commits.
 */
#include "market/services/fiscal/receipt.hpp"

#include "market/core/text/utf8.hpp"
#include "market/db/models/transactions.hpp"
#include "market/hw/fiscal/driver_for.hpp"
#include "market/log.hpp"
#include "market/services/common/branch.hpp"
#include "market/services/trade/document.hpp"

namespace market::services {
namespace {

// Turns a driver's exception into a failed result, so the caller goes on to record "hata" instead
// of unwinding before its commit.
hw::FiscalResult issue(hw::FiscalDriver& driver, const nlohmann::json& document) {
  try {
    return driver.sale(document);
  } catch (const std::exception& e) {
    // Line breaks in the driver's message are escaped to keep the warning on one log line.
    logger("market.local")
        ->warn("yazar kasa: {}", core::escape_for_log(e.what(), core::LineBreaks::escape));
    return {false, "", std::string("Yazar kasa hatası: ") + e.what()};
  }
}

}  // namespace

nlohmann::json fiscal_receipt(Ctx& ctx, std::string_view doc_id) {
  const auto driver = hw::driver_for(branch_setting(ctx, "okc"));
  return fiscal_receipt(ctx, doc_id, driver.get());
}

nlohmann::json fiscal_receipt(Ctx& ctx, std::string_view doc_id, hw::FiscalDriver* driver) {
  if (!driver) return {{"ok", true}, {"skipped", true}};
  // Loaded before the register is driven: an unknown document must stop here, with nothing
  // printed.
  const db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  // doc_full is evaluated before issue is entered, so an error from it is not caught there; it
  // leaves this method with no status written.
  const hw::FiscalResult result = issue(*driver, doc_full(ctx, doc_id));
  const std::string status = result.ok ? "basildi" : "hata";
  doc->set("fiscal_status", status);
  doc->set("fiscal_no", result.fiscal_no);
  ctx.audit("mali_fis", "documents", doc->id(),
            doc->text("no") + ": " + status + " " + result.fiscal_no);
  // One commit covers the status, the number and the audit entry, for a failed receipt as well.
  ctx.db.commit();
  return {{"ok", result.ok}, {"fiscal_no", result.fiscal_no}, {"message", result.message}};
}

}  // namespace market::services
