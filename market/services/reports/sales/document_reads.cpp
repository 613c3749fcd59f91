/*
 * Selects documents by type, status and date, and reads either the documents themselves or their
 * lines. Both paths share `document_query`, so they agree on which documents belong to a range.
 * Lines come from one joined statement ordered by document; they are gathered in a `DocLines`
 * group, and whenever the document changes the group's amounts are replaced by its shares and
 * passed to the output.
 */
#include "market/services/reports/sales/document_reads.hpp"

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/returns/line_shares.hpp"

namespace market::services {
namespace {

using db::quote_ident;

db::Query document_query(Ctx& ctx, const DateRange& range, const std::vector<std::string>& types,
                         DocStatus status) {
  db::Query query = ctx.q(db::models::documents());
  query.where_in("doc_type", std::vector<db::Value>(types.begin(), types.end()));
  // `any` matches neither test and so adds no status condition.
  if (status == DocStatus::not_cancelled) query.where("status", db::Cmp::ne, "iptal");
  if (status == DocStatus::cancelled_only) query.where("status", "iptal");
  query.where("date", db::Cmp::ge, range.from).where("date", db::Cmp::le, range.end());
  return query;
}

// Lines of one document with their stored amounts, and the document's own figures.
struct DocLines {
  std::string doc_id;
  LineAmount doc;
  std::vector<SoldLine> lines;
};

// Replaces the stored amounts with the line's share and empties the group for reuse. Lines of 600
// and 400 in a document that came to 900 leave as 540 and 360. An empty group adds nothing.
void spread_into(DocLines& group, std::vector<SoldLine>& out) {
  std::vector<LineAmount> stored;
  for (const SoldLine& line : group.lines) stored.push_back({line.total, line.kdv});
  const std::vector<LineAmount> shares = paid_per_line(stored, group.doc);
  for (std::size_t i = 0; i < group.lines.size(); ++i) {
    group.lines[i].total = shares[i].total;
    group.lines[i].kdv = shares[i].kdv;
    out.push_back(std::move(group.lines[i]));
  }
  group.lines.clear();
}

}  // namespace

std::vector<SelectedDoc> selected_documents(Ctx& ctx, const DateRange& range,
                                            const std::vector<std::string>& types,
                                            DocStatus status) {
  const db::Query query = document_query(ctx, range, types, status);
  // The columns are read by position in the order of the fields of `SelectedDoc`, so list, indexes
  // and struct must stay in step.
  const db::ResultSet read =
      select_columns(ctx, db::models::documents(), query,
                     {"id", "doc_type", "no", "date", "party_id", "party_name", "user_name", "note",
                      "total", "kdv", "credit"},
                     " ORDER BY " + quote_ident("date"));
  std::vector<SelectedDoc> docs;
  docs.reserve(read.rows.size());
  for (const auto& row : read.rows) {
    docs.push_back({text_of(row[0]), text_of(row[1]), text_of(row[2]), text_of(row[3]),
                    text_of(row[4]), text_of(row[5]), text_of(row[6]), text_of(row[7]),
                    int_of(row[8]), int_of(row[9]), int_of(row[10])});
  }
  return docs;
}

std::vector<SoldLine> document_lines(Ctx& ctx, const DateRange& range,
                                     const std::vector<std::string>& types) {
  // The inner SELECT narrows the documents before the join and carries `date` only for the
  // ordering. Since the join is an inner one, a document without live lines gives no rows at all.
  const auto& docs = db::models::documents();
  const auto& lines = db::models::doc_lines();
  const db::Query query = document_query(ctx, range, types, DocStatus::not_cancelled);
  // The documents come in date order from their index, so only documents of the same date
  // are sorted by the database.
  const std::string sql =
      "SELECT " + column_list({"id", "doc_type", "total", "kdv"}, "d.") + ", " +
      column_list({"product_id", "name", "unit", "qty", "total", "kdv", "kdv_rate", "cost"}, "l.") +
      " FROM (SELECT " + column_list({"id", "doc_type", "total", "kdv", "date"}) + " FROM " +
      quote_ident(docs.name()) + query.where_sql() + ") d JOIN " + quote_ident(lines.name()) +
      " l ON l." + quote_ident("doc_id") + " = d." + quote_ident("id") + " WHERE l." +
      quote_ident("deleted") + " = ? ORDER BY d." + quote_ident("date") + ", d." +
      quote_ident("id") + ", l." + quote_ident("sort");
  // Values are bound in the order of their placeholders: the document conditions of the inner
  // SELECT first, then the lines' `deleted`.
  db::Params params = query.params();
  params.emplace_back(false);
  std::vector<SoldLine> out;
  DocLines group;
  for (const auto& row : ctx.db.select(sql, params).rows) {
    const std::string& doc_id = text_of(row[0]);
    // A change of id marks a new document, which works only because the statement orders by
    // document id within a date. On the first row the group is still empty, so nothing is output
    // before its id and figures are set.
    if (doc_id != group.doc_id) {
      spread_into(group, out);
      group.doc_id = doc_id;
      group.doc = {int_of(row[2]), int_of(row[3])};
    }
    group.lines.push_back({text_of(row[1]), text_of(row[4]), text_of(row[5]), text_of(row[6]),
                           int_of(row[7]), int_of(row[8]), int_of(row[9]), int_of(row[10]),
                           int_of(row[11])});
  }
  // No further row follows the last document to trigger its spreading, so it is done here; without
  // this its lines would be lost.
  spread_into(group, out);
  return out;
}

}  // namespace market::services
