/*
 * Gathers the start page's figures into one JSON object. The clock is held and a snapshot opened
 * before anything is read; then come the day summary, the catalogue's reports and several counts.
 * Two contexts are in play: `ctx` carries the user's own permissions and decides which figures
 * stay null, while `reader` serves only the stock and expiry counts. Single figures are picked
 * from a report's totals, the chart from its rows.
 */
#include "market/services/reports/dashboard.hpp"

#include <cstdint>
#include <string>

#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/money/cash/cash_access.hpp"
#include "market/services/money/cash/day_summary.hpp"
#include "market/services/reports/catalogue.hpp"
#include "market/services/reports/common/report_dates.hpp"
#include "market/services/reports/ledger_reports.hpp"
#include "market/services/reports/stock/stock.hpp"

namespace market::services {
namespace {

using nlohmann::json;

constexpr int CHART_DAYS = 14;
constexpr std::int64_t EXPIRY_DAYS = 90;

bool holds(const Ctx& ctx, const char* perm) {
  return ctx.perms.count(perm) > 0;
}

// The cash module's own rule, so that the dashboard shows the day exactly to those who could
// read it on the cash screen.
bool may_read_cash(const Ctx& ctx) {
  // The rule signals a refusal by throwing `BizError`, which becomes false here; any other
  // exception passes through.
  try {
    need_cash_read(ctx);
    return true;
  } catch (const core::BizError&) {
    return false;
  }
}

ReportParams range(std::string from, std::string to) {
  ReportParams params;
  params.from = std::move(from);
  params.to = std::move(to);
  return params;
}

std::int64_t total(const ReportResult& result, const char* key) {
  return result.totals.value(key, std::int64_t{0});
}

// Waiting for the plant-protection report, or else for the fertiliser report: two disjoint
// counts, each read through the index of its status, so the documents that wait for neither
// are not read.
std::int64_t pending_regulatory(Ctx& ctx) {
  const auto live = [&] {
    db::Query docs = ctx.q(db::models::documents());
    docs.where("status", db::Cmp::ne, "iptal");
    return docs;
  };
  db::Query plant_protection = live();
  plant_protection.where_in("bku_status", {"bekliyor", "iptal_bekliyor"});
  db::Query fertiliser_only = live();
  // A document waiting for both reports is already in the first count, so it is excluded here:
  // with `bku_status` and `gts_status` both "bekliyor" it counts once, not twice.
  fertiliser_only.where("gts_status", "bekliyor")
      .where("bku_status", db::Cmp::ne, "bekliyor")
      .where("bku_status", db::Cmp::ne, "iptal_bekliyor");
  return plant_protection.count() + fertiliser_only.count();
}

json accounts(Ctx& ctx) {
  const auto balances = account_balances(ctx);
  json out = json::array();
  for (const db::RowPtr& account :
       ctx.q(db::models::cash_accounts()).where("active", true).order_by("name").all()) {
    // An account absent from the balances is listed with 0 rather than left out.
    const auto it = balances.find(account->id());
    out.push_back({{"name", account->text("name")},
                   {"kind", account->text("kind")},
                   {"balance", it == balances.end() ? 0 : it->second}});
  }
  return out;
}

}  // namespace

json dashboard(Ctx& ctx) {
  // Held before `today` is read, so the dates computed here and those the reports take from the
  // clock belong to the same day.
  const core::HeldTime one_moment;
  ctx.db.begin_snapshot();
  const std::string today = core::today();
  const bool sees_reports = holds(ctx, "reports.view");
  // The counts the till's own screens show are read with the reports' permission.
  Ctx reader = ctx;
  reader.perms.insert("reports.view");

  json out;
  out["today"] = may_read_cash(ctx) ? day_summary(ctx) : json(nullptr);
  // Set to null first, so the object has the same keys with or without the permission.
  out["month_total"] = nullptr;
  out["month_count"] = nullptr;
  out["receivable"] = nullptr;
  out["overdue"] = nullptr;
  out["chart"] = nullptr;
  out["accounts"] = nullptr;
  if (sees_reports) {
    // Keeping the first eight characters and adding "01" gives the first of the month: 2024-05-17
    // becomes 2024-05-01.
    const ReportResult month =
        run_report(ctx, "satis_ozet", range(today.substr(0, 8) + "01", today));
    out["month_total"] = total(month, "net");
    out["month_count"] = total(month, "count");
    const ReportResult receivables = run_report(ctx, "alacak", {});
    out["receivable"] = total(receivables, "balance");
    out["overdue"] = total(receivables, "overdue");
    // Both ends of the range count, so 14 days begin 13 days back: for 2024-05-17 the chart starts
    // on 2024-05-04.
    out["chart"] =
        run_report(ctx, "satis_ozet", range(days_after(today, -(CHART_DAYS - 1)), today)).rows;
    out["accounts"] = accounts(ctx);
  }
  const ExpiryCounts expiry = expiry_counts(reader, EXPIRY_DAYS);
  out["expiring"] = expiry.lots;
  out["expired"] = expiry.expired;
  out["low_stock"] = critical_count(reader);
  out["pending_regulatory"] = pending_regulatory(ctx);
  // The lower bound sorts before any real date, so open items from the past are counted with
  // today's.
  const DueCounts due = due_counts(ctx, range("0000-00-00", today));
  out["due_today"] = due.rows;
  out["due_today_total"] = due.amount;
  return out;
}

}  // namespace market::services
