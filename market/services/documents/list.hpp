#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// The document list: sales, purchases, returns, orders and write-offs, newest first.
namespace market::services {

inline constexpr std::int64_t DEFAULT_DOC_ROWS = 300;
inline constexpr std::int64_t MAX_DOC_ROWS = 3000;

struct DocFilter {
  std::vector<std::string> types;  // document types to keep; empty keeps all
  std::string q;                   // substring of the number, party name, supplier's number or
                                   // prescription number, ignoring case; empty matches all
  std::string party_id;            // empty: every party
  std::string date_from;           // YYYY-MM-DD or a longer prefix; empty: no lower bound
  std::string date_to;             // the last day included; empty: no upper bound
  std::string status;              // exact; empty: every status
  std::int64_t limit = DEFAULT_DOC_ROWS;  // clamped to 0 … MAX_DOC_ROWS
};

// The document types of a comma-separated list ("satis, alis" → {"satis", "alis"}), blanks
// around each trimmed and empty entries dropped.
std::vector<std::string> doc_types_of(const std::string& list);

// The documents of the context's branch and the organisation-wide ones that
// are not deleted and pass `filter`, by `date` descending (the latest written first among
// equal dates). Dates compare as text: `date_from` keeps dates not before it, `date_to` dates
// up to that day followed by "T99". Every value is bound. Reads only; needs no permission. The
// reply lists every column of each (`to_dict`).
std::vector<db::RowPtr> list_documents(Ctx& ctx, const DocFilter& filter);

}  // namespace market::services
