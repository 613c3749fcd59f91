/*
 * Turns an OrderRequest into a document row and its line rows, for new documents and changes
 * alike. write_order first settles the document, the usable lines and the party, then fills in the
 * header, writes the lines and puts their sums back on the header. It leaves the commit to its
 * caller: save_order commits at once, quote conversion after marking the quote. A late line can
 * still be refused when earlier rows are already written, so a caller must not commit after an
 * exception.
 */
#include "market/services/orders/save.hpp"

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/doc_numbers.hpp"
#include "market/services/orders/detail.hpp"
#include "market/services/orders/types.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

// Treats an empty string like a missing value, so a blank id means a new document and a blank
// party_id means no party.
std::optional<std::string> given(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

db::Value text_or_null(const std::optional<std::string>& text) {
  return given(text) ? db::Value(*text) : db::Value();
}

// The stored document a change names, once the caller may change it.
db::RowPtr document_to_change(Ctx& ctx, const OrderRequest& request) {
  lock_order_writes(ctx);
  db::RowPtr doc = ctx.get(db::models::documents(), *request.id, "Belge");
  const std::string& stored_type = doc->text("doc_type");
  if (!is_order_type(stored_type)) throw core::BizError("Bu belge teklif / sipariş değil");
  // The stored type decides the permission, and it is checked before the types are compared.
  // Judging by the requested type would let sale.make stand in for purchase.make on a supplier
  // order.
  ctx.need(order_permission(stored_type));
  if (request.doc_type != stored_type) {
    throw core::BizError("Belge türü değiştirilemez (" + std::string(order_title(stored_type)) +
                         ")");
  }
  return doc;
}

// The pointers refer into request.lines, so they hold only while the request lives and its lines
// are not changed. Lines without a product are dropped before the emptiness check, so a request
// made up of nothing else is refused.
std::vector<const OrderLine*> lines_with_products(const OrderRequest& request) {
  std::vector<const OrderLine*> kept;
  for (const OrderLine& line : request.lines) {
    if (given(line.product_id)) kept.push_back(&line);
  }
  if (kept.empty()) throw core::BizError("En az bir ürün ekleyin");
  return kept;
}

// Marks the lines of a document that may still be changed deleted, so new ones replace them.
void clear_lines(Ctx& ctx, const db::Row& doc) {
  const std::string& status = doc.text("status");
  if (status != "acik" && status != "onaylandi") {
    throw core::BizError("Yalnızca açık belge düzenlenebilir");
  }
  // Must run before the new lines are created, since the query goes by document and would pick
  // those up as well.
  const std::vector<db::RowPtr> lines =
      ctx.q(db::models::doc_lines(), false).where("doc_id", doc.id()).all();
  // Checks every line before the loop below marks the first one, so a refusal leaves all of them
  // untouched.
  for (const db::RowPtr& line : lines) {
    if (line->integer("delivered") != 0) {
      throw core::BizError("Teslimatı başlamış sipariş düzenlenemez");
    }
  }
  for (const db::RowPtr& line : lines) line->set("deleted", true);
}

// Sets only what is fixed at creation. Party, dates, note and totals are filled in by write_order,
// in the same way for a new document and a changed one.
db::RowPtr new_document(Ctx& ctx, const std::string& doc_type) {
  return ctx.create(db::models::documents(),
                    {{"doc_type", doc_type},
                     {"no", next_doc_no(ctx, doc_type)},
                     {"date", core::now_local()},
                     {"user_id", ctx.user_id ? db::Value(*ctx.user_id) : db::Value()},
                     {"user_name", ctx.user_name},
                     {"status", "acik"}});
}

// The header's figures are sums of the amounts stored on the lines, not a separate calculation on
// the document's gross, so header and lines agree to the kuruş.
struct Sums {
  std::int64_t gross = 0, discount = 0, kdv = 0, total = 0;

  void add(const core::LineAmounts& line) {
    gross = add_amounts(gross, line.gross);
    discount = add_amounts(discount, line.discount);
    kdv = add_amounts(kdv, line.kdv);
    total = add_amounts(total, line.total);
  }
};

// Copies name, unit, kdv_rate and cost from the product onto the line, so later edits of the
// product leave the line as it was. Saving the document again writes new lines and takes the
// product's values of that moment.
core::LineAmounts write_line(Ctx& ctx, const db::Row& doc, const OrderLine& line,
                             std::int64_t sort) {
  const db::RowPtr product = ctx.get(db::models::products(), *line.product_id, "Ürün");
  const std::string& name = product->text("name");
  // Reads units and yields thousandths, so "1.5" becomes 1500.
  const std::int64_t qty = quantity_of(line.qty, name + ": miktar");
  if (qty <= 0) throw core::BizError(name + ": miktar girin");
  const std::int64_t own_price =
      product->integer(doc.text("doc_type") == "tsiparis" ? "buy_price" : "sale_price");
  // The product's own price steps in only when none was sent. An explicit 0 stays 0, and a
  // malformed price is refused instead of being replaced.
  const std::int64_t price = integer_or_none(line.price, name + ": fiyat").value_or(own_price);
  const std::int64_t kdv_rate = product->integer("kdv_rate");
  const core::LineAmounts amounts = line_amounts(name, price, qty, line.discount_pct, kdv_rate);
  ctx.create(db::models::doc_lines(), {{"doc_id", doc.id()},
                                       {"product_id", product->id()},
                                       {"name", name},
                                       {"unit", product->text("unit")},
                                       {"qty", qty},
                                       {"price", price},
                                       {"discount_pct", line.discount_pct},
                                       {"discount", amounts.discount},
                                       {"kdv_rate", kdv_rate},
                                       {"kdv", amounts.kdv},
                                       {"total", amounts.total},
                                       {"cost", product->integer("buy_price")},
                                       {"sort", sort}});
  return amounts;
}

}  // namespace

db::RowPtr write_order(Ctx& ctx, const OrderRequest& request) {
  if (!is_order_type(request.doc_type)) throw core::BizError("Geçersiz belge türü");
  const bool editing = given(request.id).has_value();
  db::RowPtr doc = editing ? document_to_change(ctx, request) : nullptr;
  // For a change, document_to_change has already checked the permission against the stored type.
  if (!editing) ctx.need(order_permission(request.doc_type));
  const std::vector<const OrderLine*> lines = lines_with_products(request);
  const db::RowPtr party =
      given(request.party_id) ? ctx.get(db::models::parties(), *request.party_id, "Cari") : nullptr;
  if (!party && request.doc_type != "teklif") throw core::BizError("Sipariş için cari seçin");
  // The type, permission, line and party checks come before this point, so a request failing them
  // neither clears a line nor asks for a number.
  if (doc) {
    clear_lines(ctx, *doc);
  } else {
    doc = new_document(ctx, request.doc_type);
  }
  // The header fields are written whole: a change that omits the party, a date or the note clears
  // the stored value. With a stored party, its name wins over the free name in the request.
  doc->set("party_id", party ? db::Value(party->id()) : db::Value());
  doc->set("party_name", party ? party->text("name") : request.party_name.value_or(""));
  doc->set("valid_until", text_or_null(request.valid_until));
  doc->set("due_date", text_or_null(request.due_date));
  doc->set("note", request.note);

  Sums sums;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The position counts kept lines only: of three lines whose second has no product, the others
    // get sort 0 and 1.
    sums.add(write_line(ctx, *doc, *lines[i], static_cast<std::int64_t>(i)));
  }
  doc->set("gross", sums.gross);
  doc->set("discount", sums.discount);
  doc->set("kdv", sums.kdv);
  doc->set("total", sums.total);
  // Comes after the totals and the party name are set, because the audit text quotes both.
  ctx.audit(request.doc_type + "_kaydet", "documents", doc->id(),
            doc->text("no") + " " + core::fmt_tl(sums.total) + " " + doc->text("party_name"));
  return doc;
}

nlohmann::json save_order(Ctx& ctx, const OrderRequest& request) {
  const db::RowPtr doc = write_order(ctx, request);
  ctx.db.commit();
  return order_full(ctx, doc->id());
}

}  // namespace market::services
