#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Late-payment interest ("vade farkı"): simple interest with 30-day months on a party's
// overdue debts, each overdue day of a debt charged once. The party row remembers up to which
// day it was charged (`interest_charged_to`), and syncs it like any other column, so another
// computer of the organisation does not charge those days again.
namespace market::services {

// A rate as a request sends it: a JSON number, or a text with a decimal point or comma ("2,5");
// null and "" are absent. Anything else: core::BizError "Vade farkı oranı geçersiz: {text}".
std::optional<double> rate_from(const nlohmann::json& sent);

// The monthly rate `rate` (percent) names, or the branch's `vade_farki_aylik` (3 when it is
// not set or not a number ≥ 0) when it is absent or 0. A negative or non-finite rate:
// core::BizError "Vade farkı oranı geçersiz: {rate}" (400).
double monthly_interest_rate(Ctx& ctx, std::optional<double> rate);

// The interest on `party_id`'s debts not charged yet at `monthly_rate` percent: for each debt
// still open after the party's credit (oldest first, as in the ageing), with d = today −
// the later of its due day and the party's charged-to day, round(debt × rate ÷ 100 × d ÷ 30)
// ties to even when d > 0, summed. 0 for a party without entries.
//
// With `post` and interest above 0: requires `cash.manage`, books a ledger entry of kind
// `vade_farki` dated now ("Vade farkı (aylık %{rate})", the rate in its shortest form), sets
// the party's charged-to day to today, audits `vade_farki` and commits. Posting takes the
// session's write transaction and the organisation's lock before reading, so two postings at
// once charge once. Nothing is stored when the interest is 0: the days stay chargeable, and a
// user without the permission cannot move the charged-to day.
//
// Refuses a missing, deleted or foreign party: core::BizError "Cari bulunamadı" (404), and a
// figure too large to hold: "Vade farkı hesaplanamadı: tutar çok büyük" (400).
std::int64_t late_interest(Ctx& ctx, const std::string& party_id, double monthly_rate, bool post);

}  // namespace market::services
