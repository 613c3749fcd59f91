/*
 * Ties each report key to the function that computes it. A single static table holds key, title
 * and function; the public list, the key lookup and the dispatch all derive from it, so they
 * cannot drift apart. A run passes through `need_report` first and then calls the function found
 * in the table.
 */
#include "market/services/reports/catalogue.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/services/reports/ledger_reports.hpp"
#include "market/services/reports/money/receivables.hpp"
#include "market/services/reports/sales/sales.hpp"
#include "market/services/reports/stock/movers.hpp"
#include "market/services/reports/stock/stock.hpp"

namespace market::services {
namespace {

using Runner = ReportResult (*)(Ctx&, const ReportParams&);

struct Report {
  ReportEntry entry;
  Runner run;
};

// The order of the rows is the order of the public catalogue. The table is built on the first call
// and never changes afterwards, which keeps the pointers handed out by `find_report` valid.
const std::vector<Report>& reports() {
  static const std::vector<Report> all = {
      {{"satis_ozet", "Günlük satış özeti"}, daily_sales},
      {{"urun_satis", "Ürün bazında satış ve kâr"}, sales_by_product},
      {{"musteri_satis", "Müşteri bazında satış"}, sales_by_customer},
      {{"stok", "Stok durumu ve değeri"}, stock_status},
      {{"kritik_stok", "Kritik stok"}, critical_stock},
      {{"skt", "Son kullanma tarihi takibi"}, expiring_lots},
      {{"yavas", "Yavaş satan / ölü stok"}, slow_movers},
      {{"siparis_onerisi", "Sipariş önerisi"}, reorder_suggestions},
      {{"abc", "ABC analizi"}, abc_classes},
      {{"iptal", "İptal ve iadeler"}, cancellations},
      {{"alacak", "Alacaklar ve yaşlandırma"}, receivables},
      {{"borc", "Tedarikçi borçları"}, supplier_debts},
      {{"vade", "Vade takvimi"}, due_calendar},
      {{"kasa", "Kasa / banka hareketleri"}, cash_movements},
      {{"kdv", "KDV özeti"}, kdv_summary},
      {{"kar_zarar", "Kâr / zarar"}, profit_and_loss},
  };
  return all;
}

// Compares keys exactly and returns null for an unknown one.
const Report* find_report(std::string_view key) {
  const auto& all = reports();
  const auto it =
      std::find_if(all.begin(), all.end(), [key](const Report& r) { return r.entry.key == key; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace

// Copies key and title out of the table once, so that callers get a stable reference without
// seeing the functions behind the entries.
const std::vector<ReportEntry>& report_catalogue() {
  static const std::vector<ReportEntry> entries = [] {
    std::vector<ReportEntry> out;
    for (const Report& report : reports()) out.push_back(report.entry);
    return out;
  }();
  return entries;
}

bool is_report(std::string_view key) {
  return find_report(key) != nullptr;
}

void need_report(const Ctx& ctx, std::string_view key) {
  if (!is_report(key)) throw core::BizError("Rapor bulunamadı", "bulunamadi", 404);
  ctx.need("reports.view");
}

ReportResult run_report(Ctx& ctx, std::string_view key, const ReportParams& params) {
  need_report(ctx, key);
  // The pointer needs no null check, since `need_report` has already thrown for an unknown key.
  return find_report(key)->run(ctx, params);
}

}  // namespace market::services
