#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "market/services/common/context.hpp"

// What a party pays outside a sale (a collection, a received cheque or note) settles its open
// instalments; what a bounced or handed-back item had paid is owed again.
namespace market::services {

// Settles up to `amount` kuruş into the open instalments of `party_id` (every branch, not
// deleted; open while `paid` < `amount`), earliest due first (then lowest number), with
// `chosen_id` moved to the front when it names one of them. Each takes min(money left, its
// open part) into `paid`. Returns what was settled in all: less than `amount` when less was
// open (the rest stays on the ledger only).
//
// Takes the session's write transaction and the organisation's lock before reading the
// instalments, so two settlements at once never both read the same `paid`. Changes rows
// through the context's session and commits nothing. `amount` ≥ 0.
std::int64_t settle_installments(Ctx& ctx, const std::string& party_id, std::int64_t amount,
                                 const std::optional<std::string>& chosen_id = std::nullopt);

// Opens up to `amount` kuruş of the paid parts of the party's instalments again, latest due
// first (then highest number), lowering each one's `paid`. Returns what was opened in all.
// Locks and commits as `settle_installments` does. `amount` ≥ 0.
std::int64_t reopen_installments(Ctx& ctx, const std::string& party_id, std::int64_t amount);

}  // namespace market::services
