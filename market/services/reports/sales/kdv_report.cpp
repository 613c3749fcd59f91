/*
 * Sums the sale and purchase lines of the date range by KDV rate and sets the tax on sales against
 * the tax on purchases. The lines come from document_lines and fold into one RateSums per rate.
 * The map is ordered, so the rows come out by ascending rate, and a rate without lines gets no
 * row.
 */
#include <map>

#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/ledger_reports.hpp"
#include "market/services/reports/sales/document_reads.hpp"

namespace market::services {
namespace {

struct RateSums {
  std::int64_t sale_base = 0, sale_kdv = 0, buy_base = 0, buy_kdv = 0;
};

std::string rate_label(std::int64_t rate) {
  return rate == 0 ? "İstisna (%0)" : "%" + std::to_string(rate);
}

}  // namespace

ReportResult kdv_summary(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  std::map<std::int64_t, RateSums> rates;
  for (const SoldLine& line :
       document_lines(ctx, range, {"satis", "satis_iade", "alis", "alis_iade"})) {
    RateSums& sums = rates[line.kdv_rate];
    // The suffix sets the sign and the prefix picks the side. A "satis_iade" line with total 1200
    // and kdv 200 takes 1000 off sale_base and 200 off sale_kdv.
    const std::int64_t sign = line.doc_type.ends_with("_iade") ? -1 : 1;
    const bool sale = line.doc_type.starts_with("satis");
    (sale ? sums.sale_base : sums.buy_base) += sign * (line.total - line.kdv);
    (sale ? sums.sale_kdv : sums.buy_kdv) += sign * line.kdv;
  }
  std::vector<nlohmann::json> rows;
  for (const auto& [rate, sums] : rates) {
    // `diff` turns negative when purchases carried more tax than sales at this rate.
    rows.push_back({{"rate", rate},
                    {"rate_label", rate_label(rate)},
                    {"sale_base", sums.sale_base},
                    {"sale_kdv", sums.sale_kdv},
                    {"buy_base", sums.buy_base},
                    {"buy_kdv", sums.buy_kdv},
                    {"diff", sums.sale_kdv - sums.buy_kdv}});
  }
  ReportResult result{"KDV özeti " + range.text(),
                      {{"rate_label", "KDV oranı", "text"},
                       {"sale_base", "Satış matrahı", "money"},
                       {"sale_kdv", "Hesaplanan KDV", "money"},
                       {"buy_base", "Alış matrahı", "money"},
                       {"buy_kdv", "İndirilecek KDV", "money"},
                       {"diff", "Fark", "money"}}};
  append_rows(result, std::move(rows), {"sale_base", "sale_kdv", "buy_base", "buy_kdv", "diff"});
  return result;
}

}  // namespace market::services
