#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// A party's account statement: its ledger entries with a running balance.
namespace market::services {

// The statement of party `party_id` (any branch's entries) between the days `date_from` and
// `date_to` (YYYY-MM-DD, both included, each optional; an empty text counts as absent):
// {`party`: the party's columns, `opening`: the sum of the entries before `date_from`,
// `rows`: the entries of the range ordered by date, then creation time, each with every
// column plus `borc` (a positive amount, else 0), `alacak` (a negative amount negated, else
// 0) and `bakiye` (the running balance from `opening` after it), `balance`: the balance after
// the last row (entries after `date_to` left out), `open_installments`: the party's instalments
// with `paid` < `amount`, earliest due first}. Deleted entries and instalments are left out.
//
// Refuses, in this order, a day that is not a calendar date: core::BizError "Başlangıç
// tarihi geçersiz: {text} (YYYY-AA-GG olmalı)" or "Bitiş tarihi geçersiz: ...", and a party
// that is missing, deleted or of another organisation: "Cari bulunamadı" (404). Reads only.
nlohmann::json statement(Ctx& ctx, const std::string& party_id,
                         const std::optional<std::string>& date_from,
                         const std::optional<std::string>& date_to);

}  // namespace market::services
