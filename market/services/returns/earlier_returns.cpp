#include "market/services/returns/earlier_returns.hpp"

#include "market/db/models/transactions.hpp"

namespace market::services {

std::vector<db::RowPtr> standing_returns(Ctx& ctx, const std::string& source_id) {
  return ctx.q(db::models::documents(), false)
      .where("ref_doc_id", source_id)
      .where_in("doc_type", {db::Value("satis_iade"), db::Value("alis_iade")})
      .where("status", db::Cmp::ne, "iptal")
      .order_by("created_at")
      .all();
}

std::map<std::string, TakenBack> taken_back_per_line(Ctx& ctx,
                                                     const std::vector<db::RowPtr>& returns) {
  std::map<std::string, TakenBack> out;
  if (returns.empty()) return out;
  std::vector<db::Value> ids;
  for (const db::RowPtr& doc : returns) ids.emplace_back(doc->id());
  for (const db::RowPtr& line :
       ctx.q(db::models::doc_lines(), false).where_in("doc_id", ids).all()) {
    if (line->is_null("ref_line_id")) continue;
    TakenBack& taken = out[line->text("ref_line_id")];
    taken.qty += line->integer("qty");
    taken.total += line->integer("total");
    taken.discount += line->integer("discount");
    taken.kdv += line->integer("kdv");
    for (const auto& serial : line->json("serials")) {
      if (serial.is_string()) taken.serials.insert(serial.get<std::string>());
    }
    for (const auto& code : line->json("codes")) {
      if (code.is_string()) taken.codes.insert(code.get<std::string>());
    }
  }
  return out;
}

}  // namespace market::services
