/*
 * Books the payment side of a sale: cash moves, change, the party's ledger entries and its
 * instalments. The control runs through apply_payments, which books the entries first, compares
 * their sum with the document's total, returns any change, and then writes `paid`, `credit` and
 * `due_date` to the document. The ledger posting reads those fields back from the document, so it
 * has to come after them. Nothing here commits, so rows created before a refusal are left to the
 * caller's transaction.
 */
#include "market/services/money/payments/sale_payments.hpp"

#include <array>
#include <map>
#include <string_view>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/money/payments/payment_schedule.hpp"
#include "market/services/money/payments/payment_shadow.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The views point at string literals and stay valid for the whole run.
struct Method {
  std::string_view key;
  std::string_view label;
  std::string_view account_kind;
};

// Cheques and notes count as paid on receipt and go to the `kasa` account. The account kind of
// `veresiye` is not used when booking, since credit makes no cash move.
constexpr std::array<Method, 6> METHODS{{
    {"nakit", "Nakit", "kasa"},
    {"kart", "Kredi kartı", "pos"},
    {"havale", "Havale/EFT", "banka"},
    {"veresiye", "Veresiye", "kasa"},
    {"cek", "Çek", "kasa"},
    {"senet", "Senet", "kasa"},
}};

// Null for an unknown key; both callers then fall back, to the key itself as label and to `kasa`
// as account kind.
const Method* find_method(std::string_view key) {
  for (const Method& m : METHODS) {
    if (m.key == key) return &m;
  }
  return nullptr;
}

std::string method_of(const PaymentEntry& entry) {
  return entry.method.empty() ? "nakit" : entry.method;
}

// What the entries bring in, before change.
// The default account of each kind, looked up once per sale: cash goes into the drawer and
// its change comes back out of it.
class DefaultAccounts {
 public:
  // Keeps a reference to the context, so it must not outlive the call it serves.
  explicit DefaultAccounts(Ctx& ctx) : ctx_(ctx) {}
  // The map's transparent comparison finds a kind without building a string; a missing one is
  // looked up and kept for later entries and for the change.
  db::RowPtr of(std::string_view kind) {
    auto it = found_.find(kind);
    if (it == found_.end()) it = found_.emplace(kind, default_account(ctx_, kind)).first;
    return it->second;
  }

 private:
  Ctx& ctx_;
  std::map<std::string, db::RowPtr, std::less<>> found_;
};

struct Tendered {
  // Reduced by the change in apply_payments before it reaches the document.
  std::int64_t paid = 0;    // every method but credit
  // Also counted in `paid`, so it cannot exceed it.
  std::int64_t cash = 0;    // `nakit` alone: the only money change can come from
  std::int64_t credit = 0;  // `veresiye`
  // In the order of the entries; a change move is appended last.
  std::vector<db::RowPtr> moves;
};

Tendered book_entries(Ctx& ctx, const db::Row& doc, const PaymentTerms& terms,
                      DefaultAccounts& accounts) {
  Tendered t;
  for (const PaymentEntry& entry : terms.entries) {
    const std::int64_t amount = integer_or_none(entry.amount, "Ödeme tutarı").value_or(0);
    // Absent, zero and negative amounts are skipped, so an entry cannot lower the sum paid.
    if (amount <= 0) continue;
    const std::string method = method_of(entry);
    // Credit brings in no money: it is summed here and turns into instalments once the totals have
    // been checked.
    if (method == "veresiye") {
      t.credit = add_amounts(t.credit, amount);
      continue;
    }
    // An account named by the entry wins over the default of the method's kind.
    db::RowPtr account = entry.account_id && !entry.account_id->empty()
                             ? ctx.get(db::models::cash_accounts(), *entry.account_id, "Hesap")
                             : accounts.of(method_account_kind(method));
    t.moves.push_back(ctx.create(db::models::cash_moves(),
                                 {{"account_id", account->id()},
                                  {"amount", amount},
                                  {"kind", "satis"},
                                  {"method", method},
                                  {"date", doc.text("date")},
                                  {"party_id", doc.get("party_id")},
                                  {"doc_id", doc.id()},
                                  {"description", doc.text("no") + " " + doc.text("party_name")},
                                  {"user_name", ctx.user_name}}));
    t.paid = add_amounts(t.paid, amount);
    // A method other than `nakit` adds to `paid` alone, even when its money goes to a `kasa`
    // account, so no change can be given from it.
    if (method == "nakit") t.cash = add_amounts(t.cash, amount);
  }
  return t;
}

// The negative amount takes the change out of the default drawer, even when the cash entry named
// another account.
db::RowPtr give_change(Ctx& ctx, const db::Row& doc, std::int64_t change,
                       DefaultAccounts& accounts) {
  db::RowPtr drawer = accounts.of("kasa");
  return ctx.create(db::models::cash_moves(), {{"account_id", drawer->id()},
                                               {"amount", -change},
                                               {"kind", "satis"},
                                               {"method", "nakit"},
                                               {"date", doc.text("date")},
                                               {"doc_id", doc.id()},
                                               {"description", doc.text("no") + " para üstü"},
                                               {"user_name", ctx.user_name}});
}

std::string due_date_of(const PaymentTerms& terms) {
  const std::string due = terms.due_date.value_or("");
  if (!due.empty() && !is_iso_date(due)) {
    throw core::BizError("Vade tarihi geçersiz: " + core::first_chars(due, 40) +
                         " (YYYY-AA-GG olmalı)");
  }
  return due;
}

// The credit rules; returns the validated due date ("" when none was given).
std::string check_credit(Ctx& ctx, const db::Row* party, std::int64_t credit,
                         const PaymentTerms& terms) {
  // The checks run in a fixed order, which decides the message when several fail: permission,
  // party, limit, due date, number of instalments.
  ctx.need("sale.credit");
  if (!party) throw core::BizError("Veresiye satış için müşteri (cari) seçin");
  const std::int64_t limit = party->integer("credit_limit");
  // A limit of 0 means none. The balance must be read before post_ledger adds this sale, or the
  // credit would count twice. With a limit of 10000 and a balance of 7000, a credit of 3000 passes
  // and 3001 is refused.
  if (limit != 0 && party_balance(ctx, party->id()) + credit > limit) {
    throw core::BizError(
        party->text("name") + " kredi limitini aşıyor (limit " + core::fmt_tl(limit) + ")",
        "limit");
  }
  std::string due = due_date_of(terms);
  // Caught here so that the user gets a message instead of the std::invalid_argument of
  // instalment_plan. The text spells out 120 and must change together with the constant.
  if (terms.installments > MAX_INSTALMENTS) {
    throw core::BizError("Taksit sayısı en fazla 120 olabilir (10 yıllık plan)");
  }
  return due;
}

// The sale and what was paid of it on the party's account; with a party kept in a currency,
// also the document's currency and rate and the entries' shadow amounts.
void post_ledger(Ctx& ctx, db::Row& doc, const db::Row& party, const RateLookup& rate) {
  const std::string currency = party.text("currency");
  double r = 0;
  if (!currency.empty()) {
    // Looked up once, so that the document and both ledger entries carry the same rate.
    r = rate(currency);
    doc.set("fx_code", currency);
    doc.set("fx_rate", r);
  }
  const auto shadow = [&](std::int64_t kurus) {
    return currency.empty() ? 0 : shadow_amount(kurus, r);
  };
  const std::int64_t total = doc.integer("total");
  // Already net of change, because apply_payments sets it before posting.
  const std::int64_t paid = doc.integer("paid");
  const Ctx::Fields common = {{"party_id", party.id()},
                              {"date", doc.text("date")},
                              {"doc_id", doc.id()},
                              {"user_name", ctx.user_name},
                              {"fx_code", currency}};
  // The sale goes in at its full total and the payment as a separate negative entry, so the
  // balance rises by the credit: a total of 1000 with 600 paid adds 1000 and -600, leaving 400
  // owed.
  Ctx::Fields sale = common;
  sale.insert(sale.end(), {{"amount", total},
                           {"kind", "satis"},
                           {"due_date", doc.get("due_date")},
                           {"description", "Satış " + doc.text("no")},
                           {"fx_amount", shadow(total)}});
  ctx.create(db::models::ledger(), sale);
  // A sale entirely on credit has no payment entry.
  if (paid == 0) return;
  Ctx::Fields payment = common;
  payment.insert(payment.end(), {{"amount", -paid},
                                 {"kind", "tahsilat"},
                                 {"description", "Satış ödemesi " + doc.text("no")},
                                 {"fx_amount", shadow(-paid)}});
  ctx.create(db::models::ledger(), payment);
}

std::vector<db::RowPtr> add_instalments(Ctx& ctx, const db::Row& doc, const db::Row& party,
                                        std::int64_t credit, const PaymentTerms& terms,
                                        const std::string& due) {
  // Without a due date the first instalment falls due today.
  const std::string first_due = due.empty() ? core::today() : due;
  std::vector<db::RowPtr> out;
  // The plan's amounts add up to the credit, and a count of 1 or less still gives one row, so
  // credit sales have at least one instalment.
  for (const Instalment& i : instalment_plan(credit, terms.installments, first_due)) {
    out.push_back(ctx.create(db::models::installments(), {{"party_id", party.id()},
                                                          {"doc_id", doc.id()},
                                                          {"no", i.no},
                                                          {"due_date", i.due_date},
                                                          {"amount", i.amount},
                                                          {"paid", 0}}));
  }
  return out;
}

}  // namespace

std::string method_label(std::string_view method) {
  const Method* m = find_method(method);
  return std::string(m ? m->label : method);
}

// The result points into the static table or at a literal, not at the argument, so it may be kept
// after the argument is gone.
std::string_view method_account_kind(std::string_view method) {
  const Method* m = find_method(method);
  return m ? m->account_kind : "kasa";
}

}  // namespace market::services

namespace market::services {

BookedPayments apply_payments(Ctx& ctx, db::Row& doc, const db::Row* party,
                              const PaymentTerms& terms, const RateLookup& rate) {
  const std::int64_t total = doc.integer("total");
  DefaultAccounts accounts(ctx);
  Tendered t = book_entries(ctx, doc, terms, accounts);
  // For a total of 1000, cash of 1200 gives a change of 200, while cash of 600 with credit of 400
  // gives 0. A negative result is the amount missing.
  const std::int64_t change = t.paid + t.credit - total;
  if (change < 0) throw core::BizError("Ödeme eksik: " + core::fmt_tl(-change));
  std::int64_t paid = t.paid;
  if (change > 0) {
    // Change leaves the drawer, so it can only give back cash that was handed over; and
    // credit may cover only what the other entries leave unpaid, which an overpayment with
    // credit exceeds: the customer would walk away with cash on account.
    if (change > t.cash || t.credit > 0) {
      throw core::BizError("Ödeme tutarı satış tutarını aşıyor");
    }
    t.moves.push_back(give_change(ctx, doc, change, accounts));
    paid -= change;
  }
  // From here on `paid` plus `credit` equals the total: any surplus has been taken off as change.
  doc.set("paid", paid);
  doc.set("credit", t.credit);
  std::string due;
  // Also guarantees a party for credit sales, which add_instalments relies on when it dereferences
  // the pointer below. Without credit the given due date is neither checked nor stored.
  if (t.credit > 0) due = check_credit(ctx, party, t.credit, terms);
  doc.set("due_date", due.empty() ? db::Value() : db::Value(due));
  // A sale without a party leaves no ledger entry; its cash moves are its payment record.
  if (party) post_ledger(ctx, doc, *party, rate);
  BookedPayments booked{std::move(t.moves), {}};
  if (t.credit > 0) booked.installments = add_instalments(ctx, doc, *party, t.credit, terms, due);
  return booked;
}

}  // namespace market::services
