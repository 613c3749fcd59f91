/*
 * Lists cash and bank movements in date order, with each signed amount split into an incoming and
 * an outgoing column. The account and category names are loaded whole beforehand and joined in
 * memory, so the movements themselves take a single statement. The finished rows go through
 * `append_rows`, which also totals the two money columns.
 */
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/reports/common/report_dates.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/ledger_reports.hpp"

namespace market::services {

ReportResult cash_movements(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  const auto accounts = names_of(ctx, db::models::cash_accounts(), true);
  const auto categories = names_of(ctx, db::models::expense_categories());
  const auto& moves = db::models::cash_moves();
  db::Query query = ctx.q(moves);
  query.where("date", db::Cmp::ge, range.from).where("date", db::Cmp::le, range.end());
  if (!params.account_id.empty()) query.where("account_id", params.account_id);
  std::vector<nlohmann::json> rows;
  // The loop below reads these columns by position, so the list and the indexes must change
  // together. Ordering by `id` after `date` keeps movements of equal date in a repeatable order.
  const db::ResultSet read = select_columns(
      ctx, moves, query,
      {"date", "account_id", "kind", "category_id", "description", "amount", "user_name"},
      " ORDER BY " + db::quote_ident("date") + ", " + db::quote_ident("id"));
  for (const auto& row : read.rows) {
    // The name maps hold live rows only. A movement whose account is not among them shows "?" but
    // still counts in the totals; an unmatched category is left blank.
    const auto account = accounts.find(text_of(row[1]));
    const auto category = categories.find(text_of(row[3]));
    // The sign carries the direction: -2500 gives `in` 0 and `out` 2500, while 2500 gives `in`
    // 2500 and `out` 0.
    const std::int64_t amount = int_of(row[5]);
    rows.push_back({{"date", text_of(row[0])},
                    {"account", account == accounts.end() ? "?" : account->second},
                    {"kind", text_of(row[2])},
                    {"category", category == categories.end() ? "" : category->second},
                    {"description", text_of(row[4])},
                    {"in", amount > 0 ? amount : 0},
                    {"out", amount < 0 ? -amount : 0},
                    {"user", text_of(row[6])}});
  }
  ReportResult result{"Kasa / banka hareketleri " + range.text(),
                      {{"date", "Tarih", "date"},
                       {"account", "Hesap", "text"},
                       {"kind", "Tür", "text"},
                       {"category", "Kategori", "text"},
                       {"description", "Açıklama", "text"},
                       {"in", "Giriş", "money"},
                       {"out", "Çıkış", "money"},
                       {"user", "Kullanıcı", "text"}}};
  append_rows(result, std::move(rows), {"in", "out"});
  return result;
}

}  // namespace market::services
