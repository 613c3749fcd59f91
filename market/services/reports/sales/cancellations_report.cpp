/*
 * Merges two selections, returns of either kind and cancelled sales, into one list with the newest
 * first. Each selection arrives oldest first, so the merged list is sorted by date and then walked
 * backwards. The result is totalled by `append_rows`.
 */
#include <algorithm>

#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/ledger_reports.hpp"
#include "market/services/reports/sales/document_reads.hpp"

namespace market::services {
namespace {

// Expects only the three types selected below; whatever is neither a sale nor a sales return is
// labelled a purchase return.
const char* undo_kind(const SelectedDoc& doc) {
  if (doc.doc_type == "satis") return "Satış iptali";
  return doc.doc_type == "satis_iade" ? "Satış iadesi" : "Alış iadesi";
}

}  // namespace

ReportResult cancellations(Ctx& ctx, const ReportParams& params) {
  const DateRange range = report_range(params);
  // Returns are taken in any status, so a cancelled return is listed too, under the same label as
  // a valid one.
  std::vector<SelectedDoc> docs =
      selected_documents(ctx, range, {"satis_iade", "alis_iade"}, DocStatus::any);
  const std::vector<SelectedDoc> cancelled =
      selected_documents(ctx, range, {"satis"}, DocStatus::cancelled_only);
  docs.insert(docs.end(), cancelled.begin(), cancelled.end());
  std::stable_sort(docs.begin(), docs.end(),
                   [](const SelectedDoc& a, const SelectedDoc& b) { return a.date < b.date; });
  std::vector<nlohmann::json> rows;
  // Walking backwards also reverses entries of equal date, so cancelled sales, appended last, come
  // before that date's returns.
  for (auto doc = docs.rbegin(); doc != docs.rend(); ++doc) {
    rows.push_back({{"date", doc->date},
                    {"no", doc->no},
                    {"type", undo_kind(*doc)},
                    {"party", doc->party_name.empty() ? "Perakende" : doc->party_name},
                    {"total", doc->total},
                    {"user", doc->user_name},
                    {"note", doc->note}});
  }
  ReportResult result{"İptal ve iadeler " + range.text(),
                      {{"date", "Tarih", "date"},
                       {"no", "Belge", "text"},
                       {"type", "Tür", "text"},
                       {"party", "Cari", "text"},
                       {"total", "Tutar", "money"},
                       {"user", "Kullanıcı", "text"},
                       {"note", "Açıklama", "text"}}};
  append_rows(result, std::move(rows), {"total"});
  return result;
}

}  // namespace market::services
