#pragma once

#include <vector>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/money/payments/sale_payments.hpp"
#include "market/services/purchases/invoice_currency.hpp"

// What a purchase owes and pays: the supplier's ledger and the money paid out at once.
namespace market::services {

// With `supplier`, queues the invoice's ledger entry: −total of `doc` (the shop owes it), kind
// `alis`, the document's due date, "Alış {supplier_doc_no, else no}", and the currency's
// shadow amount. `doc`'s total must be final.
void post_invoice(Ctx& ctx, const db::Row& doc, const db::Row* supplier,
                  const InvoiceCurrency& currency);

// Pays `entries` for `doc` and sets its `paid` (what was paid) and `credit` (total − paid,
// negative when more was paid; no change is given). Each entry above 0 (method default
// `nakit`) queues a cash movement of −amount, kind `alis`, "Alış {no}", out of the named
// account ("Hesap bulunamadı", 404) or the default account of the method's kind, and with
// `supplier` a ledger entry of +amount, kind `odeme`, "Alış ödemesi {no}", with the currency's
// shadow amount. Returns the cash movements in the order written. Commits nothing.
std::vector<db::RowPtr> pay_purchase(Ctx& ctx, db::Row& doc, const db::Row* supplier,
                                     const std::vector<PaymentEntry>& entries,
                                     const InvoiceCurrency& currency);

}  // namespace market::services
