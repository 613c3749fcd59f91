#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/services/common/context.hpp"
#include "market/services/reports/common/report_dates.hpp"

// The documents and document lines the reports sum: those of the context's branch (and
// those without a branch) dated within a range, of the report's document types.
namespace market::services {

struct SelectedDoc {
  std::string id, doc_type, no, date, party_id, party_name, user_name, note;
  std::int64_t total = 0, kdv = 0, credit = 0;
};

// Which statuses a selection takes.
enum class DocStatus {
  not_cancelled,   // every status but "iptal"
  cancelled_only,  // "iptal" alone
  any,
};

// The live documents of `types` dated from `range.from` to the end of `range.to`, oldest
// first.
std::vector<SelectedDoc> selected_documents(Ctx& ctx, const DateRange& range,
                                            const std::vector<std::string>& types,
                                            DocStatus status = DocStatus::not_cancelled);

// One line of a selected document with its share of what the document came to.
struct SoldLine {
  std::string doc_type, product_id, name, unit;  // product_id "" when the line has none
  std::int64_t qty = 0;                          // thousandths, as stored (not signed)
  std::int64_t total = 0, kdv = 0;               // the line's share of the document's
  std::int64_t kdv_rate = 0;
  std::int64_t cost = 0;  // unit cost recorded with the line
};

// The live lines of the documents `selected_documents` gives (cancelled ones left out), in
// the documents' order and each document's line order. A document's discount, with the
// basket campaign it carries, is kept on the document only; here it is spread over the
// document's lines in proportion to their totals (VAT in proportion to their VAT), in
// integer kuruş with the remainders placed so that the lines add up to the document's
// `total` and `kdv` exactly.
std::vector<SoldLine> document_lines(Ctx& ctx, const DateRange& range,
                                     const std::vector<std::string>& types);

}  // namespace market::services
