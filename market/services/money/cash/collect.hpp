#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct CollectRequest {
  std::optional<std::string> party_id;
  std::optional<std::int64_t> amount;  // kuruş
  std::string direction;               // "tahsilat" (empty counts as it) or "odeme"
  std::string method;                  // empty counts as "nakit"
  std::optional<std::string> account_id;
  std::optional<std::string> date;  // empty: now
  std::string description;
  std::optional<std::string> installment_id;  // settled first when it is one of the open ones
  double fx_rate = 0;                         // lira per unit; not above 0: the current rate
};

// Money received from (`tahsilat`) or paid to (`odeme`) a party outside a sale, in one
// commit: a cash movement into the named account (`branch_account`) or the default account
// of the method's kind (`method_account_kind`), signed + for a collection; the party's ledger
// entry with the opposite sign (with the shadow amount at `fx_rate` or the current rate for a
// party kept in a currency); for a collection the settlement of its open instalments
// (`settle_installments`, `installment_id` first); the audit entry named by the direction.
// Returns {"ok": true, "balance": the party's balance afterwards}.
//
// Refusals, storing nothing: the "cash.manage" permission error; "Cari bulunamadı" (404);
// "Tutar girin" for an amount not above 0; "Geçersiz yön: {direction} (tahsilat veya odeme
// olmalı)"; a date `movement_date` refuses; the account refusals of `branch_account` or of
// `default_account`; a method the movement does not take; the exchange-rate refusal of
// `rate`; "Kur geçersiz" when the shadow amount does not fit in 64 bits.
nlohmann::json collect(Ctx& ctx, const CollectRequest& request);

}  // namespace market::services
