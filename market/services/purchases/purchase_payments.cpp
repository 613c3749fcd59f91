/*
 * Queues the money side of a purchase: ledger entries against the supplier and cash movements out
 * of the shop's accounts. The debt is written as a negative amount and each payment as a positive
 * one, so with a supplier the entries of one document add up to minus its `credit`. Both public
 * functions go through `post_ledger`, which adds the amount in the invoice's currency, and both
 * read the document's total, which therefore has to be set before either runs.
 */
#include "market/services/purchases/purchase_payments.hpp"

#include <stdexcept>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

// An overflow in the currency conversion leaves here as the error for an oversized basket, so
// callers never see the bare std::overflow_error.
std::int64_t shadow_of(const InvoiceCurrency& currency, std::int64_t kurus) {
  try {
    return currency.shadow(kurus);
  } catch (const std::overflow_error&) {
    throw basket_too_large();
  }
}

// The sign of `amount` carries the direction, and the shadow amount is computed from that same
// signed value, so the two cannot disagree.
void post_ledger(Ctx& ctx, const db::Row& doc, const db::Row& supplier, std::int64_t amount,
                 const char* kind, const db::Value& due_date, const std::string& description,
                 const InvoiceCurrency& currency) {
  ctx.create(db::models::ledger(), {{"party_id", supplier.id()},
                                    {"amount", amount},
                                    {"kind", kind},
                                    {"date", doc.text("date")},
                                    {"due_date", due_date},
                                    {"doc_id", doc.id()},
                                    {"description", description},
                                    {"user_name", ctx.user_name},
                                    {"fx_code", currency.code},
                                    {"fx_amount", shadow_of(currency, amount)}});
}

// A missing account id and an empty one are treated alike: both fall through to the default
// account for the method's kind.
db::RowPtr account_for(Ctx& ctx, const PaymentEntry& entry, const std::string& method) {
  if (entry.account_id && !entry.account_id->empty()) {
    return ctx.get(db::models::cash_accounts(), *entry.account_id, "Hesap");
  }
  return default_account(ctx, method_account_kind(method));
}

}  // namespace

void post_invoice(Ctx& ctx, const db::Row& doc, const db::Row* supplier,
                  const InvoiceCurrency& currency) {
  // Without a supplier there is no ledger to post to, so the purchase leaves no debt entry.
  if (!supplier) return;
  const std::string& their_no = doc.text("supplier_doc_no");
  post_ledger(ctx, doc, *supplier, -doc.integer("total"), "alis", doc.get("due_date"),
              "Alış " + (their_no.empty() ? doc.text("no") : their_no), currency);
}

std::vector<db::RowPtr> pay_purchase(Ctx& ctx, db::Row& doc, const db::Row* supplier,
                                     const std::vector<PaymentEntry>& entries,
                                     const InvoiceCurrency& currency) {
  std::vector<db::RowPtr> moves;
  std::int64_t paid = 0;
  for (const PaymentEntry& entry : entries) {
    // A missing amount becomes 0 and is skipped by the next line, as is a negative one, so no
    // entry can bring money back into an account.
    const std::int64_t amount = integer_or_none(entry.amount, "Ödeme tutarı").value_or(0);
    if (amount <= 0) continue;
    const std::string method = entry.method.empty() ? "nakit" : entry.method;
    // An unknown account throws here, when the movements of earlier entries are already queued;
    // the caller must not commit after that.
    const db::RowPtr account = account_for(ctx, entry, method);
    moves.push_back(ctx.create(db::models::cash_moves(), {{"account_id", account->id()},
                                                          {"amount", -amount},
                                                          {"kind", "alis"},
                                                          {"method", method},
                                                          {"date", doc.text("date")},
                                                          {"party_id", doc.get("party_id")},
                                                          {"doc_id", doc.id()},
                                                          {"description", "Alış " + doc.text("no")},
                                                          {"user_name", ctx.user_name}}));
    if (supplier) {
      post_ledger(ctx, doc, *supplier, amount, "odeme", db::Value(),
                  "Alış ödemesi " + doc.text("no"), currency);
    }
    paid = add_amounts(paid, amount);
  }
  doc.set("paid", paid);
  // With a total of 10000 and payments of 4000 and 7000, `paid` is 11000 and `credit` is -1000.
  doc.set("credit", subtract_amounts(doc.integer("total"), paid));
  return moves;
}

}  // namespace market::services
