#include "market/db/stock_lot_sums.hpp"

#include <string>
#include <vector>

#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::db {
namespace {

const std::string SUMS = quote_ident(std::string(STOCK_LOT_SUMS));
const std::string MOVES = quote_ident("stock_moves");

// The key columns in key order; branch, lot and expiry never hold NULL, so that one key
// names one row on both databases.
const std::vector<std::string> KEY = {"product_id", "warehouse_id", "org_id",
                                      "branch_id",  "lot",          "skt"};

std::string key_list() {
  std::string out;
  for (const std::string& column : KEY) out += (out.empty() ? "" : ", ") + quote_ident(column);
  return out;
}

// One key value of a movement read from `row` ("NEW", "OLD" or a table alias).
std::string key_value(const std::string& row, const std::string& column) {
  const std::string value = row + "." + quote_ident(column);
  const bool may_be_null = column == "branch_id" || column == "lot" || column == "skt";
  return may_be_null ? "COALESCE(" + value + ", '')" : value;
}

std::string key_values(const std::string& row) {
  std::string out;
  for (const std::string& column : KEY) out += (out.empty() ? "" : ", ") + key_value(row, column);
  return out;
}

// On SQLite the sums live in their key's own b-tree (WITHOUT ROWID): a product's lots are one
// range of it, and a movement's upsert touches one b-tree rather than the key index and the
// table behind it.
std::string create_table_sql(bool postgres) {
  const std::string text = postgres ? "VARCHAR COLLATE \"C\" NOT NULL" : "VARCHAR NOT NULL";
  std::string columns;
  for (const std::string& column : KEY) columns += quote_ident(column) + " " + text + ", ";
  return "CREATE TABLE " + SUMS + " (" + columns + quote_ident("qty") +
         " BIGINT NOT NULL, PRIMARY KEY (" + key_list() + "))" + (postgres ? "" : " WITHOUT ROWID");
}

// Whole-warehouse and whole-branch stock lists read by organisation first. The lots near
// their expiry date are one range of the expiry index, which carries each lot's key and
// quantity in the order of its grouping, so they are summed without the table. It leads with
// the date, the organisation following (a shop computer holds one): led by the organisation,
// it would look to SQLite's planner, which has no statistics of it, the narrowest way to any
// of the organisation's sums, and a page of products' stock would read it whole.
std::vector<std::string> create_indexes_sql() {
  return {"CREATE INDEX IF NOT EXISTS \"ix_stock_lot_sums_wh\" ON " + SUMS +
              " (\"org_id\", \"warehouse_id\")",
          "CREATE INDEX IF NOT EXISTS \"ix_stock_lot_sums_branch\" ON " + SUMS +
              " (\"org_id\", \"branch_id\")",
          "CREATE INDEX IF NOT EXISTS \"ix_stock_lot_sums_skt\" ON " + SUMS +
              " (\"skt\", \"product_id\", \"warehouse_id\", \"lot\", \"org_id\", "
              "\"branch_id\", \"qty\")"};
}

std::string fill_sql(const std::string& live) {
  return "INSERT INTO " + SUMS + " (" + key_list() + ", \"qty\") SELECT " + key_values("m") +
         ", SUM(COALESCE(m.\"qty\", 0)) FROM " + MOVES + " m WHERE m.\"deleted\" " + live +
         " GROUP BY " + key_values("m");
}

// Adds the live movement `row` to its sum, creating the sum at its first movement.
std::string add_sql(const std::string& row) {
  return "INSERT INTO " + SUMS + " (" + key_list() + ", \"qty\") VALUES (" + key_values(row) +
         ", COALESCE(" + row + ".\"qty\", 0)) ON CONFLICT (" + key_list() + ") DO UPDATE SET " +
         "\"qty\" = " + SUMS + ".\"qty\" + excluded.\"qty\"";
}

// Takes the live movement `row` back out of its sum.
std::string take_back_sql(const std::string& row) {
  std::string where;
  for (const std::string& column : KEY) {
    where += (where.empty() ? "" : " AND ") + quote_ident(column) + " = " + key_value(row, column);
  }
  return "UPDATE " + SUMS + " SET \"qty\" = \"qty\" - COALESCE(" + row + ".\"qty\", 0) WHERE " +
         where;
}

std::vector<std::string> sqlite_triggers_sql() {
  const auto trigger = [](const std::string& name, const std::string& event,
                          const std::string& when, const std::string& body) {
    return "CREATE TRIGGER IF NOT EXISTS " + quote_ident(name) + " AFTER " + event + " ON " +
           MOVES + " WHEN " + when + " BEGIN " + body + "; END";
  };
  return {
      trigger("stock_lot_sums_insert", "INSERT", "NEW.\"deleted\" = 0", add_sql("NEW")),
      trigger("stock_lot_sums_delete", "DELETE", "OLD.\"deleted\" = 0", take_back_sql("OLD")),
      trigger("stock_lot_sums_update_old", "UPDATE", "OLD.\"deleted\" = 0", take_back_sql("OLD")),
      trigger("stock_lot_sums_update_new", "UPDATE", "NEW.\"deleted\" = 0", add_sql("NEW")),
  };
}

std::vector<std::string> postgres_triggers_sql() {
  const std::string function = "CREATE OR REPLACE FUNCTION \"stock_lot_sums_follow\"() " +
                               std::string("RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN ") +
                               "IF TG_OP <> 'INSERT' THEN IF OLD.\"deleted\" IS FALSE THEN " +
                               take_back_sql("OLD") + "; END IF; END IF; " +
                               "IF TG_OP <> 'DELETE' THEN IF NEW.\"deleted\" IS FALSE THEN " +
                               add_sql("NEW") + "; END IF; END IF; RETURN NULL; END $body$";
  return {function,
          "CREATE OR REPLACE TRIGGER \"stock_lot_sums_follow\" AFTER INSERT OR UPDATE "
          "OR DELETE ON " +
              MOVES + " FOR EACH ROW EXECUTE FUNCTION \"stock_lot_sums_follow\"()"};
}

bool table_exists(Session& session) {
  for (const auto& row : session.select(session.dialect().tables_sql()).rows) {
    if (row.at(0).as_text() == STOCK_LOT_SUMS) return true;
  }
  return false;
}

// Whether the SQLite table is of the first form, a rowid table beside its key index.
bool has_rowid(Session& session) {
  const Value sql = session.scalar(
      "SELECT \"sql\" FROM \"sqlite_master\" WHERE \"type\" = 'table' AND \"name\" = ?",
      {Value(STOCK_LOT_SUMS)});
  return sql.kind() == ValueKind::text && sql.as_text().find("WITHOUT ROWID") == std::string::npos;
}

}  // namespace

void ensure_stock_lot_sums(Session& session) {
  const bool postgres = session.dialect().is_postgres();
  // Inside the write transaction before looking, so a second process starting at once
  // waits and then finds the table filled.
  session.begin_write();
  bool exists = table_exists(session);
  if (exists && !postgres && has_rowid(session)) {
    // Every row can be derived again: the table of the first form is filled anew.
    session.execute_schema("DROP TABLE " + SUMS);
    exists = false;
  }
  if (!exists) {
    session.execute_schema(create_table_sql(postgres));
    session.execute_schema(fill_sql(postgres ? "IS FALSE" : "= 0"));
  }
  for (const std::string& sql : create_indexes_sql()) session.execute_schema(sql);
  for (const std::string& sql : postgres ? postgres_triggers_sql() : sqlite_triggers_sql()) {
    session.execute_schema(sql);
  }
}

}  // namespace market::db
