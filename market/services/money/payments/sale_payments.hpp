#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// How a sale is paid: cash, card, transfer, cheque, note and credit ("veresiye"), with change,
// credit limits, the party's ledger and instalment plans.
namespace market::services {

// The Turkish name of a payment method ("Nakit", "Kredi kartı", ...); the method itself when
// it has none.
std::string method_label(std::string_view method);

// The kind of cash account a method books into when no account is named: "pos" for `kart`,
// "banka" for `havale`, "kasa" for `nakit` and for every other method.
std::string_view method_account_kind(std::string_view method);

// One payment entry of a request. `amount` is kept as sent and read as a whole number of
// kuruş when it is booked (see integer_or_none in sales_input.hpp).
struct PaymentEntry {
  std::string method;  // empty counts as `nakit`
  nlohmann::json amount;
  std::optional<std::string> account_id;
};

struct PaymentTerms {
  std::vector<PaymentEntry> entries;
  std::optional<std::string> due_date;  // of the credit part; empty counts as none
  std::int64_t installments = 1;
};

// Lira per one unit of a currency at the selling rate, or a core::BizError when none is
// known.
using RateLookup = std::function<double(const std::string& code)>;

// The rows a sale's payments queued that belong to its record.
struct BookedPayments {
  std::vector<db::RowPtr> cash_moves;    // in the order written, the change last
  std::vector<db::RowPtr> installments;  // by number
};

// Books the payments of the sale `doc`, whose `total` is final, and sets its `paid`,
// `credit`, `due_date`, `fx_code` and `fx_rate`. Rows are queued in the context's session:
// a cash movement per paid entry (into the named account or the default account of the
// method's kind), a change movement out of the default cash drawer, with a party the sale and
// payment ledger entries (with foreign-currency shadow amounts for a party kept in a
// currency, whose rate `rate` gives), and the instalments of the credit part. Commits nothing.
//
// Entries whose amount is not above 0 are skipped. Refusals, each aborting the sale (BizError
// unless stated): an unknown account ("Hesap bulunamadı", 404) or no default account of the
// kind; "Ödeme eksik: {missing}"; "Ödeme tutarı satış tutarını aşıyor" when change would be
// more than the cash actually tendered or credit more than is left to pay after the other
// entries; for credit, the `sale.credit` permission error (403), "Veresiye satış için
// müşteri (cari) seçin", "{name} kredi limitini aşıyor (limit {limit})" (code "limit", equal
// to the limit passes), a due date that is not a YYYY-MM-DD date and more instalments than
// MAX_INSTALMENTS; whatever `rate` refuses.
BookedPayments apply_payments(Ctx& ctx, db::Row& doc, const db::Row* party,
                              const PaymentTerms& terms, const RateLookup& rate);

}  // namespace market::services
