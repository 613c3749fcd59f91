/*
 * Sends receipts to the printer configured for the context's branch. Both functions read the
 * branch record, pick the printer settings and hand them to hw::print_receipt with a document and
 * the branch. A real document needs a configured printer type, while the test receipt accepts
 * settings passed by the caller.
 */
#include "market/services/printing/receipts.hpp"

#include "market/core/errors.hpp"
#include "market/hw/printer/print_receipt.hpp"
#include "market/hw/printer/test_document.hpp"
#include "market/services/common/branch.hpp"
#include "market/services/trade/document.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The `printer` object of the branch record's settings; an empty object when it has none.
json branch_printer(const json& branch) {
  const auto settings = branch.find("settings");
  if (settings == branch.end() || !settings->is_object()) return json::object();
  return settings->value("printer", json::object());
}

// A `type` that is not text, or is empty, counts as no printer.
bool has_type(const json& printer) {
  if (!printer.is_object()) return false;
  const auto type = printer.find("type");
  return type != printer.end() && type->is_string() && !type->get<std::string>().empty();
}

}  // namespace

void print_document(Ctx& ctx, std::string_view doc_id) {
  const json branch = read_branch(ctx);
  const json printer = branch_printer(branch);
  // Checked before the document is loaded, so an unset printer is reported even when the document
  // is missing too.
  if (!has_type(printer)) throw core::BizError("Fiş yazıcısı ayarlı değil (Ayarlar → Donanım)");
  hw::print_receipt(printer, doc_full(ctx, doc_id), branch, /*open_drawer=*/true);
}

void print_test(Ctx& ctx, const json& printer) {
  const json branch = read_branch(ctx);
  // Null, a non-object and an empty object all mean that the branch's own settings are used.
  const bool given = printer.is_object() && !printer.empty();
  hw::print_receipt(given ? printer : branch_printer(branch), hw::test_receipt_document(), branch,
                    /*open_drawer=*/false);
}

}  // namespace market::services
