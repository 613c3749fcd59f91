/*
 * Saves a record by cleaning the body into `Fields`, checking them, and then either changing the
 * stored row or creating a new one. Both paths set the same fields and write an audit entry, after
 * which other default flags are cleared. One commit at the end covers the row, price history,
 * ledger entry, audit and flags, so a step that throws earlier leaves none of them committed. The
 * reply is built from the saved row.
 */
#include "market/services/master/save.hpp"

#include <array>
#include <string_view>

#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/master/branch_limit.hpp"
#include "market/services/master/checks.hpp"
#include "market/services/master/clean.hpp"
#include "market/services/master/costs.hpp"
#include "market/services/master/values.hpp"
#include "market/services/pricing/price_history.hpp"

namespace market::services {
namespace {

constexpr std::array<std::string_view, 4> TRACKED_PRICES = {"sale_price", "sale_price2",
                                                            "buy_price", "label_price"};

// The id of the record to change; empty for a new record.
std::string record_id(const nlohmann::json& body) {
  const auto it = body.find("id");
  if (it == body.end() || it->is_null()) return "";
  // An id that is not a string gets the same 404 as an unknown one, rather than being taken for a
  // new record.
  if (!it->is_string()) throw core::BizError("Kayıt bulunamadı", "bulunamadi", 404);
  return it->get<std::string>();
}

// Must run before `set_fields`, because the old price is read from the row. With 1000 stored and
// 1250 sent, it passes on 1000 and 1250. Prices that were not sent, or were sent as null, are
// skipped.
void record_prices(Ctx& ctx, const db::Row& product, const Fields& fields) {
  for (std::string_view field : TRACKED_PRICES) {
    const auto it = fields.find(field);
    if (it == fields.end() || it->second.kind() != db::ValueKind::integer) continue;
    record_price_change(ctx, product, field, product.integer(field), it->second.as_int());
  }
}

// Columns missing from `fields` keep their value, so a change may send only part of a record.
void set_fields(db::Row& row, const Fields& fields) {
  for (const auto& [column, value] : fields) row.set(column, value);
}

// The database would refuse the row at flush with an unexpected failure; refuse it as bad
// input instead.
void check_required(const db::Row& row) {
  for (const db::Column& column : row.table().columns()) {
    if (column.is_required && row.is_null(column.name)) {
      throw core::BizError("Geçersiz değer: " + row.table().name() + "." + column.name +
                           " boş olamaz");
    }
  }
}

// Read from the raw body and called only for new parties, so sending it with a change books
// nothing. Absent, null, "" and 0 all mean no entry; the number 5000 books 5000 kuruş, and a
// negative amount is booked with its sign.
void book_opening_balance(Ctx& ctx, const db::Row& party, const nlohmann::json& body) {
  const auto it = body.find("opening_balance");
  if (it == body.end() || it->is_null() ||
      (it->is_string() && it->get_ref<const std::string&>().empty())) {
    return;
  }
  const std::int64_t amount = money_value("parties.opening_balance", *it);
  if (amount == 0) return;
  ctx.create(db::models::ledger(), {{"party_id", party.id()},
                                    {"amount", amount},
                                    {"kind", "acilis"},
                                    {"date", core::now_local()},
                                    {"description", "Açılış bakiyesi"},
                                    {"user_name", ctx.user_name}});
}

// The branch limit comes first, so a refused caller leaves the row untouched. The audit entry is
// written after the fields are set and so carries the new name.
db::RowPtr change(Ctx& ctx, const MasterTable& table, const db::RowPtr& row, const Fields& fields) {
  check_branch_limit(ctx, *row);
  if (table.name == "products") record_prices(ctx, *row, fields);
  set_fields(*row, fields);
  ctx.audit("guncelle", table.name, row->id(), row->text("name"));
  return row;
}

// Required columns are checked on the filled row, so a value already present from `ctx.create`
// counts as well as a sent one. The row has to exist before the opening balance, which needs its
// id.
db::RowPtr create(Ctx& ctx, const MasterTable& table, const Fields& fields,
                  const nlohmann::json& body) {
  db::RowPtr row = ctx.create(*table.table);
  set_fields(*row, fields);
  check_required(*row);
  if (table.name == "parties") book_opening_balance(ctx, *row, body);
  ctx.audit("ekle", table.name, row->id(), row->text("name"));
  return row;
}

// Only one default per table, kind and branch.
void clear_other_defaults(Ctx& ctx, const db::Row& saved) {
  const db::Table& table = saved.table();
  if (!table.has("is_default") || !saved.boolean("is_default")) return;
  // The saved row is excluded by id, or it would lose the flag it was just given.
  db::Query others = ctx.q(table)
                         .where("is_default", true)
                         .where("branch_id", saved.get("branch_id"))
                         .where("id", db::Cmp::ne, saved.id());
  // A default of one kind leaves the defaults of other kinds alone.
  if (table.has("kind")) others.where("kind", saved.get("kind"));
  for (const db::RowPtr& other : others.all()) other->set("is_default", false);
}

}  // namespace

nlohmann::json save_record(Ctx& ctx, const MasterTable& table, const nlohmann::json& body) {
  ctx.need(table.permission);
  const Fields fields = clean_record(*table.table, body, sees_cost(ctx));
  // Taken from the body because `clean_record` drops `id`.
  const std::string id = record_id(body);
  const db::RowPtr stored = id.empty() ? nullptr : ctx.get(*table.table, id);
  // A null `stored` is how `check_product` recognises a new product.
  if (table.name == "products") check_product(ctx, fields, stored.get());
  if (table.name == "parties") check_party(fields);
  const db::RowPtr row =
      stored ? change(ctx, table, stored, fields) : create(ctx, table, fields, body);
  clear_other_defaults(ctx, *row);
  ctx.db.commit();
  nlohmann::json record = to_dict(*row);
  // Blanks the prices in the reply only; the row is already committed.
  if (table.name == "products") hide_purchase_prices(ctx, record);
  return record;
}

}  // namespace market::services
