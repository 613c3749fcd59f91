#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Parties that keep their account in a foreign currency: their balance in both currencies
// and the exchange difference that brings the lira balance in line with the foreign one.
namespace market::services {

// The sum of `fx_amount` over the party's non-deleted ledger entries in currency `code`, in
// hundredths of that currency.
std::int64_t party_fx_balance(Ctx& ctx, const std::string& party_id, const std::string& code);

// The party's two balances, or nullopt for a lira party: {`currency`, `balance_fx`,
// `balance_tl`, `rate` (selling), `tl_at_rate` (balance_fx × rate, to the nearest integer,
// ties to even), `kur_farki` (tl_at_rate − balance_tl)}. A missing party is the not-found
// error built from "Cari"; a missing rate the `rate_in` error.
std::optional<nlohmann::json> fx_summary(Ctx& ctx, const std::string& party_id);

// Posts the exchange difference: requires `cash.manage`; a lira party is refused with
// core::BizError "Bu cari dövizli değil". A difference other than 0 becomes a `kur_farki`
// ledger entry dated now, described "Kur farkı ({currency} {rate:.4f})", with the audit entry
// `kur_farki` "{difference} kuruş". Commits; returns the summary plus `posted` (kuruş, 0 when
// nothing was posted).
nlohmann::json post_exchange_diff(Ctx& ctx, const std::string& party_id);

}  // namespace market::services
