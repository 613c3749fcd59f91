/*
 * Finds the returns that still count against a document and sums what they took back of each of
 * its lines. The list from the first function is meant as input to the second, which does not
 * check again whether a return stands.
 */
#include "market/services/returns/earlier_returns.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/services/returns/doc_rows.hpp"

namespace market::services {

std::vector<db::RowPtr> standing_returns(Ctx& ctx, const std::string& source_id) {
  std::vector<db::RowPtr> out = rows_where(ctx, db::models::documents(), "ref_doc_id", {source_id});
  std::erase_if(out, [](const db::RowPtr& doc) {
    const std::string& type = doc->text("doc_type");
    // Documents of other types can carry a ref_doc_id too, so the type is tested as well as the
    // status.
    return (type != "satis_iade" && type != "alis_iade") || doc->text("status") == "iptal";
  });
  std::stable_sort(out.begin(), out.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return a->text("created_at") < b->text("created_at");
  });
  return out;
}

std::map<std::string, TakenBack> taken_back_per_line(Ctx& ctx,
                                                     const std::vector<db::RowPtr>& returns) {
  std::map<std::string, TakenBack> out;
  if (returns.empty()) return out;
  std::vector<std::string> ids;
  for (const db::RowPtr& doc : returns) ids.push_back(doc->id());
  for (const db::RowPtr& line : rows_where(ctx, db::models::doc_lines(), "doc_id", ids)) {
    if (line->is_null("ref_line_id")) continue;
    // A first access creates an entry of zeros, to which later lines add: returns of 1000 and 500
    // from one source line give a qty of 1500.
    TakenBack& taken = out[line->text("ref_line_id")];
    taken.qty += line->integer("qty");
    taken.total += line->integer("total");
    taken.discount += line->integer("discount");
    taken.kdv += line->integer("kdv");
    for (const auto& serial : line->json("serials")) {
      // The set keeps a repeated serial once, and entries that are not strings are passed over.
      if (serial.is_string()) taken.serials.insert(serial.get<std::string>());
    }
    for (const auto& code : line->json("codes")) {
      if (code.is_string()) taken.codes.insert(code.get<std::string>());
    }
  }
  return out;
}

}  // namespace market::services
