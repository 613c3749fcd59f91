/*
 * Builds the customer and supplier reports from one ageing of the ledger, told apart by the sign
 * of the balance: positive is owed to the shop, negative is owed by it. The ageing is filtered and
 * sorted first, then names and contact details are fetched for the remaining parties in bulk.
 * Neither report uses its parameters, so a date range has no effect.
 */
#include "market/services/reports/money/receivables.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "market/db/models/master.hpp"
#include "market/services/money/credit/ageing.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/common/report_rows.hpp"

namespace market::services {
namespace {

using nlohmann::json;

ReportResult ageing_report(Ctx& ctx, bool suppliers) {
  std::vector<AgeingRow> ageing = aging(ctx);
  // Drops the other side's parties and, in both reports, those with a zero balance.
  std::erase_if(ageing, [suppliers](const AgeingRow& row) {
    return suppliers ? row.balance >= 0 : row.balance <= 0;
  });
  // Largest debt first whatever the sign: in the supplier report -5000 comes before -2000.
  std::stable_sort(ageing.begin(), ageing.end(), [](const AgeingRow& a, const AgeingRow& b) {
    return std::llabs(a.balance) > std::llabs(b.balance);
  });
  std::set<std::string> ids;
  for (const AgeingRow& row : ageing) ids.insert(row.party_id);
  const auto parties = rows_by_id(ctx, db::models::parties(), ids, {"name", "phone", "village"});
  std::vector<json> rows;
  for (const AgeingRow& row : ageing) {
    const auto party = parties.find(row.party_id);
    // A party that is missing or deleted is left out entirely, so its balance is not in the totals
    // either.
    if (party == parties.end()) continue;
    json out = to_json(row);
    out["name"] = text_of(party->second[0]);
    out["phone"] = text_of(party->second[1]);
    out["village"] = text_of(party->second[2]);
    rows.push_back(std::move(out));
  }
  ReportResult result{suppliers ? "Tedarikçi borçlarımız" : "Alacaklar ve yaşlandırma",
                      {{"name", "Cari", "text"},
                       {"phone", "Telefon", "text"},
                       {"village", "Köy/Mahalle", "text"},
                       {"balance", "Bakiye", "money"},
                       {"overdue", "Vadesi geçen", "money"},
                       {"vadesi_gelmemis", "Vadesi gelmemiş", "money"},
                       {"0_30", "1–30 gün", "money"},
                       {"31_60", "31–60", "money"},
                       {"61_90", "61–90", "money"},
                       {"90_ustu", "90+", "money"},
                       {"avg_overdue_days", "Ort. gecikme (gün)", "number"}}};
  // The average delay is not totalled, because adding up averages of different parties has no
  // meaning.
  append_rows(result, std::move(rows),
              {"balance", "overdue", "vadesi_gelmemis", "0_30", "31_60", "61_90", "90_ustu"});
  return result;
}

}  // namespace

ReportResult receivables(Ctx& ctx, const ReportParams&) {
  return ageing_report(ctx, false);
}

ReportResult supplier_debts(Ctx& ctx, const ReportParams&) {
  return ageing_report(ctx, true);
}

}  // namespace market::services
