/*
 * Books a return as a chain of rows that all hang from one new document. `return_sale` creates the
 * document first, because lines, stock movements, ledger and cash rows all store its id.
 * `ReturnWriter` then takes the requested lines one by one, carrying a running account per source
 * line so that rounding and serial numbers continue from earlier returns. Its sums go into the
 * document before `book_refund` runs, since that reads the total from the document. Everything
 * shares one transaction, which ends with the single commit near the end of `return_sale`.
 */
#include "market/services/returns/return_doc.hpp"

#include <map>
#include <set>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/doc_numbers.hpp"
#include "market/services/money/payments/sale_payments.hpp"
#include "market/services/returns/doc_rows.hpp"
#include "market/services/returns/earlier_returns.hpp"
#include "market/services/returns/installment_reduction.hpp"
#include "market/services/returns/line_shares.hpp"
#include "market/services/returns/order_take_back.hpp"
#include "market/services/returns/undo_rights.hpp"
#include "market/services/trade/document.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// An empty method text counts as not sent and gets the default, so only a non-empty unknown word
// is refused.
std::string refund_method_of(const ReturnRequest& request, const db::Row& source) {
  if (request.refund_method && !request.refund_method->empty()) {
    const std::string& method = *request.refund_method;
    if (method != "nakit" && method != "kart" && method != "havale" && method != "cari") {
      throw core::BizError("Geçersiz iade yöntemi");
    }
    return method;
  }
  return source.text("party_id").empty() ? "nakit" : "cari";
}

// `yok` is carried over as it is; every other status, however far the source had got, starts the
// return at `bekliyor`.
std::string waiting_if_reported(const std::string& status) {
  return status == "yok" ? "yok" : "bekliyor";
}

// Party, warehouse and buyer details are copied from the source rather than taken from the
// request. The amounts are not set here: they are known only after the lines have been written.
// The `date` stored here is read back for the stock, ledger and cash rows, so all of them carry
// the same time.
db::RowPtr create_return(Ctx& ctx, const db::Row& source, const std::string& type,
                         const std::string& note) {
  return ctx.create(db::models::documents(),
                    {{"doc_type", type},
                     {"no", next_doc_no(ctx, type)},
                     {"date", core::now_local()},
                     {"party_id", source.get("party_id")},
                     {"party_name", source.text("party_name")},
                     {"warehouse_id", source.get("warehouse_id")},
                     {"user_id", ctx.user_id ? db::Value(*ctx.user_id) : db::Value()},
                     {"user_name", ctx.user_name},
                     {"ref_doc_id", source.id()},
                     {"note", note},
                     {"buyer_tc", source.text("buyer_tc")},
                     {"cks_no", source.text("cks_no")},
                     {"recete_no", source.text("recete_no")},
                     {"bku_status", waiting_if_reported(source.text("bku_status"))},
                     {"gts_status", waiting_if_reported(source.text("gts_status"))}});
}

// The source's lines with what each was really paid.
struct SourceLines {
  std::vector<db::RowPtr> rows;
  // Source line id to its position, which is valid for both `rows` and `paid`: the two must stay
  // the same length and in the same order.
  std::map<std::string, std::size_t> index;
  std::vector<LineAmount> paid;
};

// Sorting has to come before the index is built, or the stored positions would point at other
// lines. The amounts of all lines are collected before the split, because a line's share of the
// document discount depends on the whole document.
SourceLines source_lines(Ctx& ctx, const db::Row& source) {
  SourceLines out;
  out.rows = rows_of_doc(ctx, db::models::doc_lines(), source.id());
  sort_lines(out.rows);
  std::vector<LineAmount> amounts;
  for (std::size_t i = 0; i < out.rows.size(); ++i) {
    out.index.emplace(out.rows[i]->id(), i);
    amounts.push_back({out.rows[i]->integer("total"), out.rows[i]->integer("kdv")});
  }
  out.paid = paid_per_line(amounts, {source.integer("total"), source.integer("kdv")});
  return out;
}

// "A12,B7" gives "A12". Without a comma `find` returns npos, so the whole text is kept, and an
// empty text stays empty.
std::string first_lot(const std::string& lots) {
  return lots.substr(0, lots.find(','));
}

// The first `n` entries of `list` that `given_back` does not hold.
json first_not_in(const json& list, const std::set<std::string>& given_back, std::int64_t n) {
  // The source's order is kept: from [S1, S2, S3] with S1 given back and n = 1 the result is [S2].
  // Entries that are not text cannot be looked up in the set, so they are taken without the check.
  // The result is shorter than `n` when the list runs out, and empty for n = 0.
  json out = json::array();
  for (const json& entry : list) {
    if (static_cast<std::int64_t>(out.size()) >= n) break;
    if (entry.is_string() && given_back.contains(entry.get<std::string>())) continue;
    out.push_back(entry);
  }
  return out;
}

// Totals over the lines written so far, not negative-signed for either direction; `book_refund`
// applies the sign. `gross` equals `discount` + `total`, because each line's discount is computed
// as the difference.
struct Sums {
  std::int64_t gross = 0, discount = 0, kdv = 0, total = 0;
};

// Writes the lines of one return and adds them up. It keeps references to the context, the source
// and the document, so these must outlive it. The document must already have its `doc_type`, which
// fixes the stock sign, but no lines yet: earlier returns are summed once, in the constructor, and
// from then on the account is kept in memory.
class ReturnWriter {
 public:
  ReturnWriter(Ctx& ctx, const db::Row& source, db::Row& doc)
      : ctx_(ctx),
        source_(source),
        doc_(doc),
        lines_(source_lines(ctx, source)),
        taken_(taken_back_per_line(ctx, standing_returns(ctx, source.id()))),
        sign_(doc.text("doc_type") == "satis_iade" ? 1 : -1) {}

  // Amounts are computed on the cumulative quantity, then reduced by what was given back before.
  // Example: 4000 sold, line total 1000, really paid 900. Returning 1000 refunds 225 with gross
  // 250 and discount 25. Returning the other 3000 refunds 900 − 225 = 675, with gross 1000 − 225 −
  // 25 = 750 and discount 75. The last part takes whatever rounding left over.
  void give_back(const ReturnLine& requested) {
    const auto found = lines_.index.find(requested.line_id);
    if (found == lines_.index.end()) return;
    const db::Row& line = *lines_.rows[found->second];
    const std::int64_t asked = quantity_of(requested.qty, line.text("name") + ": miktar");
    if (asked <= 0) return;
    // A reference, so the updates below stay in the map and a line named again in this request
    // starts from them. A line without earlier returns gets a new empty entry here.
    TakenBack& taken = taken_[line.id()];
    const std::int64_t sold = line.integer("qty");
    // A request above the remainder is cut down silently: with 5000 sold and 3000 taken back,
    // asking for 4000 returns 2000.
    const std::int64_t qty = std::min(asked, sold - taken.qty);
    // Unlike an unknown line or a quantity of 0, a line with nothing left ends the whole return,
    // including lines already handled.
    if (qty <= 0) throw core::BizError(line.text("name") + ": bu satırın tamamı zaten iade edildi");

    const LineAmount& paid = lines_.paid[found->second];
    const std::int64_t so_far = taken.qty + qty;
    const std::int64_t total = pro_rata(paid.total, so_far, sold) - taken.total;
    const std::int64_t kdv = pro_rata(paid.kdv, so_far, sold) - taken.kdv;
    // Earlier refunds plus earlier discounts are the gross already given back, so no separate
    // gross has to be kept per line.
    const std::int64_t gross =
        pro_rata(line.integer("total"), so_far, sold) - taken.total - taken.discount;
    write(line, qty, total, kdv, gross - total, taken);
    // Done after `write`, which adds the serials and codes to the same entry but leaves the
    // amounts to this method.
    taken.qty += qty;
    taken.total += total;
    taken.kdv += kdv;
    taken.discount += gross - total;
    sums_.gross += gross;
    sums_.discount += gross - total;
    sums_.kdv += kdv;
    sums_.total += total;
  }

  const Sums& sums() const { return sums_; }
  // Product and quantity of each written line that has a product, in positive thousandths whatever
  // the direction, as `take_back_delivery` expects them.
  const std::vector<std::pair<std::string, std::int64_t>>& items() const { return items_; }
  const std::vector<db::RowPtr>& written() const { return written_; }

 private:
  // Stores the return line and, for a line with a product, its stock movement. All amounts come in
  // finished from `give_back`; what is decided here is which serials, codes and lot the goods
  // carry.
  void write(const db::Row& line, std::int64_t qty, std::int64_t total, std::int64_t kdv,
             std::int64_t discount, TakenBack& taken) {
    const json& serials = line.json("serials");
    const bool serial_numbered = serials.is_array() && !serials.empty();
    // Integer division drops a fraction: 2500 thousandths pick 2 serials, and less than 1000 picks
    // none.
    const std::int64_t units = qty / 1000;
    const json returned_serials =
        serial_numbered ? first_not_in(serials, taken.serials, units) : serials;
    const json returned_codes =
        serial_numbered ? first_not_in(line.json("codes"), taken.codes, units) : line.json("codes");
    // Marks the picked serials as used, so that the same line named twice in one request gets the
    // next ones instead of repeating these.
    for (const json& s : returned_serials) {
      if (s.is_string()) taken.serials.insert(s.get<std::string>());
    }
    for (const json& c : returned_codes) {
      if (c.is_string()) taken.codes.insert(c.get<std::string>());
    }
    const std::string lot = first_lot(line.text("lot"));
    written_.push_back(ctx_.create(db::models::doc_lines(), {{"doc_id", doc_.id()},
                                                             {"product_id", line.get("product_id")},
                                                             {"name", line.text("name")},
                                                             {"unit", line.text("unit")},
                                                             {"qty", qty},
                                                             {"price", line.integer("price")},
                                                             {"discount", discount},
                                                             {"kdv_rate", line.integer("kdv_rate")},
                                                             {"kdv", kdv},
                                                             {"total", total},
                                                             {"cost", line.integer("cost")},
                                                             {"lot", lot},
                                                             {"skt", line.text("skt")},
                                                             {"serials", returned_serials},
                                                             {"codes", returned_codes},
                                                             {"sort", sort_++},
                                                             {"ref_line_id", line.id()}}));
    // A line without a product has no stock to move and nothing to take back from an order; its
    // document line and refund still count.
    if (line.text("product_id").empty()) return;
    items_.emplace_back(line.text("product_id"), qty);
    // The quantity is signed: 2000 returned from a sale books +2000, and from a purchase −2000.
    // The warehouse is the source's, so the goods are booked where they left or arrived.
    ctx_.create(db::models::stock_moves(), {{"product_id", line.text("product_id")},
                                            {"warehouse_id", source_.text("warehouse_id")},
                                            {"qty", sign_ * qty},
                                            {"kind", doc_.text("doc_type")},
                                            {"unit_cost", line.integer("cost")},
                                            {"lot", lot},
                                            {"skt", line.text("skt")},
                                            {"doc_id", doc_.id()},
                                            {"date", doc_.text("date")},
                                            {"user_name", ctx_.user_name}});
  }

  Ctx& ctx_;
  const db::Row& source_;
  db::Row& doc_;
  SourceLines lines_;
  // What was taken back so far, by source line id: earlier standing returns at first, then also
  // the lines of this request.
  std::map<std::string, TakenBack> taken_;
  int sign_;  // +1: goods come back in (sale return); −1: they go back out
  std::int64_t sort_ = 0;
  Sums sums_;
  std::vector<std::pair<std::string, std::int64_t>> items_;
  std::vector<db::RowPtr> written_;
};

// Ledger and cash rows of the refund. `sign` is −1 for a sale return, +1 for a purchase
// return, from the party's side of the ledger.
// Returns the cash movement, if any.
std::vector<db::RowPtr> book_refund(Ctx& ctx, db::Row& doc, const db::Row& source,
                                    const std::string& method) {
  const std::int64_t sign = doc.text("doc_type") == "satis_iade" ? -1 : 1;
  const std::int64_t total = doc.integer("total");
  const std::string& party_id = doc.text("party_id");
  const auto ledger = [&](std::int64_t amount, const std::string& kind,
                          const std::string& description) {
    ctx.create(db::models::ledger(), {{"party_id", party_id},
                                      {"amount", amount},
                                      {"kind", kind},
                                      {"date", doc.text("date")},
                                      {"doc_id", doc.id()},
                                      {"description", description},
                                      {"user_name", ctx.user_name}});
  };
  if (!party_id.empty()) {
    ledger(sign * total, doc.text("doc_type"),
           "İade " + doc.text("no") + " (" + source.text("no") + ")");
  }
  // No money changes hands, so there is no cash row and `paid` is left untouched; with a party,
  // the ledger entry above is the whole refund.
  if (method == "cari") return {};
  const db::RowPtr account = default_account(ctx, method_account_kind(method));
  db::RowPtr move = ctx.create(db::models::cash_moves(), {{"account_id", account->id()},
                                                          {"amount", sign * total},
                                                          {"kind", "iade"},
                                                          {"method", method},
                                                          {"date", doc.text("date")},
                                                          {"party_id", doc.get("party_id")},
                                                          {"doc_id", doc.id()},
                                                          {"description", "İade " + doc.text("no")},
                                                          {"user_name", ctx.user_name}});
  // The second entry cancels the first in the party's balance, because the money was settled in
  // cash. A sale return of 500 books −500 for the goods and +500 for the payment; the cash
  // movement is −500. A purchase return has all three signs reversed.
  if (!party_id.empty()) {
    ledger(-sign * total, sign < 0 ? "odeme" : "tahsilat", "İade ödemesi " + doc.text("no"));
  }
  doc.set("paid", total);
  return {move};
}

}  // namespace

json return_sale(Ctx& ctx, std::string_view source_id, const ReturnRequest& request) {
  // Must come before the source is read: a concurrent return of the same document could otherwise
  // count the same quantities as still available.
  begin_undo(ctx);
  const db::RowPtr source = ctx.get(db::models::documents(), source_id, "Belge");
  need_undo_rights(ctx, *source);
  const std::string& source_type = source->text("doc_type");
  if (source_type != "satis" && source_type != "alis") {
    throw core::BizError("Yalnızca satış veya alış belgesi iade edilebilir");
  }
  if (source->text("status") == "iptal") throw core::BizError("İptal edilmiş belge iade edilemez");
  // Settled before the first row is created, so a bad method fails before a document number is
  // drawn.
  const std::string method = refund_method_of(request, *source);

  const std::string type = source_type == "satis" ? "satis_iade" : "alis_iade";
  const db::RowPtr doc = create_return(ctx, *source, type, request.note);
  ReturnWriter writer(ctx, *source, *doc);
  for (const ReturnLine& line : request.lines) writer.give_back(line);
  const Sums& sums = writer.sums();
  // The document row already exists in the session at this point; throwing before the commit is
  // what keeps an empty return from being stored.
  if (sums.total == 0) throw core::BizError("İade edilecek satır seçin");
  doc->set("gross", sums.gross);
  doc->set("discount", sums.discount);
  doc->set("kdv", sums.kdv);
  doc->set("total", sums.total);

  const std::vector<db::RowPtr> payments = book_refund(ctx, *doc, *source, method);
  // Uses the quantities really given back, after the cap in `give_back`, not those requested.
  if (!source->text("order_id").empty()) {
    take_back_delivery(ctx, source->text("order_id"), writer.items());
  }
  // Only a refund to the account lowers the instalments: with a cash, card or transfer refund the
  // customer already has the money, and lowering the debt as well would refund it twice.
  if (type == "satis_iade" && method == "cari" && !doc->text("party_id").empty()) {
    doc->set("credit", reduce_installments(ctx, source->id(), sums.total));
  }
  ctx.audit("iade", "documents", doc->id(),
            doc->text("no") + " ← " + source->text("no") + " " + core::fmt_tl(sums.total));
  ctx.db.commit();
  return doc_record(ctx, *doc, writer.written(), payments, {});
}

}  // namespace market::services
