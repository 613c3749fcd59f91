#pragma once

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// The start page's figures in one call, drawn from the reports of the catalogue and today's
// day summary.
namespace market::services {

// The dashboard object: `today` (today's day summary), `month_total` and `month_count` (the
// daily sales summary from the first of the month to today), `expiring` and `expired` (lots
// expiring within 90 days, and those already expired), `low_stock` (critical stock lines),
// `receivable` and `overdue` (the receivables report's totals), `pending_regulatory`
// (documents waiting to be reported to the Ministry), `due_today` and `due_today_total`
// (instalments, cheques and notes due today or earlier), `chart` (the daily sales summary of
// the 14 days ending today) and `accounts` (the branch's active cash accounts with `name`,
// `kind` and `balance`).
//
// No permission is needed, but nothing is shown that the user could not read elsewhere: the
// figures of the reports that need "reports.view" (`month_total`, `month_count`, `receivable`,
// `overdue`, `chart`, `accounts`) are null without it, and `today` is null without cash read
// access ("cash.close_day", "cash.manage" or "reports.view"). Stock, expiry, Ministry and
// due-date counts are shown to everyone, as the till's screens show them.
//
// Every figure is read from one snapshot of the database (`Session::begin_snapshot`, which
// ends the session's open transaction; the session must not have written) at one moment of
// the clock, so the figures agree with each other even around midnight. Reads only.
nlohmann::json dashboard(Ctx& ctx);

}  // namespace market::services
