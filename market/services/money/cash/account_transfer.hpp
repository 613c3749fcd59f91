#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct AccountTransferRequest {
  std::optional<std::string> from_id, to_id;
  std::optional<std::int64_t> amount;  // kuruş
  std::int64_t fee = 0;                // kuruş the transfer costs, kept by the bank
  std::optional<std::string> date;     // empty: now
  std::string description;             // empty: "{from} → {to}"
};

// Money moved between two cash accounts of the request's branch (`branch_account`), in one
// commit: two `virman` movements joined by a new transfer id, with one date and description:
// − amount out of the source, amount − fee into the target. The fee is booked nowhere else.
// Returns {"ok": true}; no audit entry is written.
//
// Refusals, storing nothing: the "cash.manage" permission error; "Kaynak hesap bulunamadı",
// "Hedef hesap bulunamadı" (404) or "... bu şubenin değil" (403); "Geçerli tutar ve iki farklı
// hesap seçin" for an amount not above 0 or one account twice; "Masraf 0 ile transfer tutarı
// arasında olmalı" for a fee below 0 or above the amount; a date `movement_date` refuses.
nlohmann::json transfer_between_accounts(Ctx& ctx, const AccountTransferRequest& request);

}  // namespace market::services
