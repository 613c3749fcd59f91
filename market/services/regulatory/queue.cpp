/*
 * Records how far a document has been reported and lists the documents by that state. Each
 * document carries two independent states, `bku_status` and `gts_status`; marking changes one of
 * them, while the queue accepts a match on either. The queue's SQL is the context's own document
 * filter with a status condition appended, and its parameters are appended in the same order.
 */
#include "market/services/regulatory/queue.hpp"

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/trade/document.hpp"

namespace market::services {
namespace {

using db::quote_ident;
using nlohmann::json;

// A value that is not a string, such as a number, reads as empty and so takes the caller's
// default.
std::string text_of(const json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : "";
}

// The queue's condition for `status`, added to the documents the context sees.
std::string queue_condition(std::string_view status, db::Params& params) {
  const std::string bku = quote_ident("bku_status");
  const std::string gts = quote_ident("gts_status");
  if (status == "bekliyor") {
    params.insert(params.end(), {"bekliyor", "iptal_bekliyor", "bekliyor", "iptal_bekliyor"});
    // The parentheses keep the OR inside the filter before it; without them a GTS match alone
    // would let a document past that filter.
    return " AND (" + bku + " IN (?, ?) OR " + gts + " IN (?, ?))";
  }
  // This placeholder comes first in the condition, so its value is pushed before those of the two
  // status columns.
  const std::string live = " AND " + quote_ident("status") + " <> ?";
  params.push_back("iptal");
  if (status == "hepsi") {
    params.insert(params.end(), {"yok", "yok"});
    return live + " AND (" + bku + " <> ? OR " + gts + " <> ?)";
  }
  params.insert(params.end(), {std::string(status), std::string(status)});
  return live + " AND (" + bku + " = ? OR " + gts + " = ?)";
}

}  // namespace

json mark_regulatory(Ctx& ctx, std::string_view doc_id, const json& body) {
  ctx.need("regulatory.manage");
  db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  // A body that is not an object acts as an empty one: the document is marked "bildirildi" for
  // "bku".
  const json input = body.is_object() ? body : json::object();
  const std::string system =
      text_of(input, "kind").empty() || text_of(input, "kind") == "bku" ? "bku" : "gts";
  std::string status = text_of(input, "status");
  if (status.empty()) status = "bildirildi";
  const std::string ref = text_of(input, "ref");
  doc->set(system + "_status", status);
  if (!ref.empty()) doc->set(system + "_ref", ref);
  ctx.audit(system + "_bildirim", "documents", doc->id(),
            doc->text("no") + " " + status + " " + ref);
  ctx.db.commit();
  return to_dict(*doc);
}

json regulatory_queue(Ctx& ctx, std::string_view status) {
  const db::Table& documents = db::models::documents();
  db::Query visible = ctx.q(documents);
  db::Params params = visible.params();
  const std::string sql = db::select_sql(documents) + visible.where_sql() +
                          queue_condition(status, params) + " ORDER BY " + quote_ident("date") +
                          " DESC, " + quote_ident("created_at") + " DESC LIMIT 1000";
  json out = json::array();
  for (const db::RowPtr& doc : ctx.db.load(documents, sql, params)) {
    out.push_back(doc_full(ctx, doc->id()));
  }
  return out;
}

}  // namespace market::services
