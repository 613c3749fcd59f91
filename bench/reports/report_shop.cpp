/*
 * Builds the benchmark shop and hands it out as an open database. A cached copy counts only if it
 * holds a marker equal to the wanted version; otherwise the schema is initialised and the rows and
 * marker are written in one transaction. Row values come from loop indexes and not from random
 * numbers, so the functions that write master data, documents and opening stock agree on ids and
 * prices without reading anything back. Rows go through BulkInsert, which gathers them into large
 * statements. Opened databases stay in a map per size, guarded by a mutex, for the life of the
 * process.
 */
#include "bench/reports/report_shop.hpp"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "market/core/security/perms.hpp"
#include "market/db/kv.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::bench {
namespace {

using db::Value;
namespace models = db::models;

// Raised whenever the generated rows change, so that an old cached shop is made anew.
constexpr const char* SHOP_VERSION = "4";
// Key under which the finished shop's version is stored; `generate` writes it last and `complete`
// reads it.
constexpr const char* MARKER = "bench_report_shop";
// Bound parameters per statement, kept under SQLite's default limit of 32,766 and PostgreSQL's
// 65,535. A table of 20 columns thus gets 1,500 rows in one INSERT.
constexpr std::size_t MAX_PARAMS = 30'000;
constexpr const char* STAMP = "2026-01-01T00:00:00.000Z";

// Multi-row INSERTs of every declared column: the given ones as given, the rest at their
// declared defaults.
class BulkInsert {
 public:
  // Keeps references to the session and the table, so both must outlive the object. `given` fixes
  // the order in which `add` expects its values.
  BulkInsert(db::Session& session, const db::Table& table, std::vector<std::string> given)
      : session_(session), table_(table), per_statement_(MAX_PARAMS / table.columns().size()) {
    for (const db::Column& c : table.columns()) defaults_.push_back(c.initial());
    for (const std::string& name : given) positions_.push_back(table.index_of(name));
    // These columns get one fixed value for the whole shop in place of their declared default. The
    // table must have all five of them, and a column named in `given` still overrides what is set
    // here.
    const std::size_t at = table.index_of("created_at");
    defaults_[at] = STAMP;
    defaults_[table.index_of("updated_at")] = STAMP;
    defaults_[table.index_of("hlc")] = "";
    defaults_[table.index_of("org_id")] = SHOP_ORG;
  }
  // Sends the rows still waiting, so the end of a scope decides when the last of them reach the
  // database. Destructors are noexcept by default; without `noexcept(false)` a failing INSERT here
  // would end the program instead of reaching the caller.
  ~BulkInsert() noexcept(false) { flush(); }

  // Takes at most as many values as `given` had names, in that order; columns without a value keep
  // their default. The row is appended to one flat parameter list, which is sent once
  // `per_statement_` rows are gathered.
  void add(std::vector<Value> values) {
    std::vector<Value> row = defaults_;
    for (std::size_t i = 0; i < values.size(); ++i) row[positions_[i]] = std::move(values[i]);
    for (Value& v : row) params_.push_back(std::move(v));
    if (++rows_ == per_statement_) flush();
  }

  void flush() {
    // An INSERT without a single row of values would be invalid SQL, and the destructor often
    // comes here just after a full batch has gone.
    if (rows_ == 0) return;
    std::string one = "(";
    for (std::size_t i = 0; i < table_.columns().size(); ++i) one += i == 0 ? "?" : ", ?";
    one += ")";
    std::string sql = "INSERT INTO " + db::quote_ident(table_.name()) + " (" +
                      table_.quoted_columns() + ") VALUES ";
    for (std::size_t r = 0; r < rows_; ++r) sql += (r == 0 ? "" : ", ") + one;
    // The parameters lie row after row in the order of the table's columns, which the placeholders
    // repeat; for three columns and two rows that is (?, ?, ?), (?, ?, ?).
    session_.execute(sql, params_);
    params_.clear();
    rows_ = 0;
  }

 private:
  db::Session& session_;
  const db::Table& table_;
  std::size_t per_statement_;
  std::vector<Value> defaults_;
  // Column index in the table for each name of `given`.
  std::vector<std::size_t> positions_;
  db::Params params_;
  std::size_t rows_ = 0;
};

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Day `n` (0 to 364) of 2026 as YYYY-MM-DD.
std::string day_of_2026(int n) {
  // Takes whole months off `n` until the rest lies within one. For n = 59, January leaves 28 and
  // February 0, which gives 2026-03-01. An `n` of 365 would run past the table, so callers must
  // keep it at 364 or less.
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (n >= lengths[month]) n -= lengths[month++];
  return "2026-" + two(month + 1) + "-" + two(n + 1);
}

std::string product_id(int n) {
  return "p-" + std::to_string(n);
}
std::string party_id(int n) {
  return "c-" + std::to_string(n);
}

struct Product {
  std::int64_t sale_price, buy_price, kdv_rate;
};

// Price and tax rate follow from the product number alone, so sale lines and opening stock can
// recompute them. Product 1 sells at 1025 and is bought at 1025 * 7 / 10 = 717, rounded down, with
// a rate of 10.
Product product_of(int p) {
  const std::int64_t sale = 1000 + (p % 500) * 25;
  return {sale, sale * 7 / 10, p % 3 == 0 ? 1 : (p % 3 == 1 ? 10 : 20)};
}

void master_data(db::Session& s, const ShopSize& size) {
  // The temporary is destroyed at the end of the statement, and that sends the row.
  BulkInsert(s, models::warehouses(), {"id", "branch_id", "name"})
      .add({SHOP_WAREHOUSE, SHOP_BRANCH, "Ana depo"});
  {
    // Each block ends its inserter before the next begins, so the categories are sent before the
    // products that name them.
    BulkInsert categories(s, models::categories(), {"id", "name"});
    for (int c = 0; c < 20; ++c) categories.add({"k-" + std::to_string(c), "Kategori " + two(c)});
  }
  {
    BulkInsert expense(s, models::expense_categories(), {"id", "name", "direction"});
    // The first four kinds are expenses and the last two income; the loop over "x-" cash moves in
    // `documents` splits its signs at the same 4.
    for (int c = 0; c < 6; ++c) {
      expense.add(
          {"e-" + std::to_string(c), "Gider türü " + std::to_string(c), c < 4 ? "gider" : "gelir"});
    }
  }
  {
    BulkInsert accounts(s, models::cash_accounts(), {"id", "branch_id", "name", "kind"});
    accounts.add({"a-kasa", SHOP_BRANCH, "Merkez kasa", "kasa"});
    accounts.add({"a-pos", SHOP_BRANCH, "POS", "pos"});
    accounts.add({"a-banka", SHOP_BRANCH, "Banka", "banka"});
  }
  {
    BulkInsert products(s, models::products(),
                        {"id", "name", "category_id", "brand", "kdv_rate", "buy_price",
                         "sale_price", "min_stock", "track_lot"});
    for (int p = 0; p < size.products; ++p) {
      const Product pr = product_of(p);
      // Every fifth product tracks lots, the same ones that `lots_and_cheques` gives lots to.
      // Every tenth has a minimum stock of 500,000: product 10 opens with 200,000, below it, while
      // product 20 opens with 2,000,000.
      products.add({product_id(p), "Ürün " + std::to_string(100000 + p),
                    "k-" + std::to_string(p % 20), "Firma " + std::to_string(p % 50), pr.kdv_rate,
                    pr.buy_price, pr.sale_price, p % 10 == 0 ? 500'000 : 0, p % 5 == 0});
    }
  }
  BulkInsert parties(s, models::parties(), {"id", "name", "phone", "village", "kind"});
  for (int c = 0; c < size.parties; ++c) {
    parties.add({party_id(c), "Cari " + std::to_string(c), "0555" + std::to_string(1000000 + c),
                 "Köy " + std::to_string(c % 40), c % 10 == 0 ? "tedarikci" : "musteri"});
  }
}

void documents(db::Session& s, const ShopSize& size) {
  // The six inserters fill side by side and each sends a batch whenever its own is full, so a
  // document's header and lines may go out at different times. What is left is sent at the end of
  // the function, in reverse order of declaration.
  BulkInsert docs(
      s, models::documents(),
      {"id", "branch_id", "doc_type", "no", "date", "party_id", "party_name", "warehouse_id",
       "user_name", "status", "gross", "kdv", "total", "paid", "credit", "due_date", "note"});
  BulkInsert lines(s, models::doc_lines(),
                   {"id", "branch_id", "doc_id", "product_id", "name", "qty", "price", "kdv_rate",
                    "kdv", "total", "cost", "sort"});
  BulkInsert moves(s, models::stock_moves(),
                   {"id", "branch_id", "product_id", "warehouse_id", "qty", "kind", "unit_cost",
                    "doc_id", "date", "deleted"});
  BulkInsert ledger(s, models::ledger(),
                    {"id", "party_id", "amount", "kind", "date", "due_date", "doc_id"});
  BulkInsert cash(s, models::cash_moves(),
                  {"id", "branch_id", "account_id", "amount", "kind", "method", "date", "doc_id",
                   "category_id", "description", "user_name"});
  BulkInsert installments(s, models::installments(),
                          {"id", "party_id", "doc_id", "due_date", "amount", "paid"});
  // The last fiftieth of the products is never sold.
  const int sold_products = size.products - size.products / 50;
  for (int d = 0; d < size.documents; ++d) {
    const std::string id = "d-" + std::to_string(d);
    // Spreads the documents evenly and in date order over the year. With 100,000 of them, number
    // 50,000 falls on day 182, which is 2026-07-02; the last one stays on day 364.
    const int day = static_cast<int>(static_cast<std::int64_t>(d) * 365 / size.documents);
    const std::string date = day_of_2026(day) + "T" + two(8 + d % 12) + ":" + two(d % 60) + ":00";
    // Out of each hundred documents 4 are sales returns, 5 purchases, 1 a purchase return and 90
    // sales.
    const int kind = d % 100;
    const std::string type =
        kind < 4 ? "satis_iade" : (kind < 9 ? "alis" : (kind < 10 ? "alis_iade" : "satis"));
    const bool sale = type == "satis";
    const bool cancelled = sale && d % 97 == 0;
    // Every fifth sale names a party and the others have none (-1); the other document types
    // always name one. Dividing `d` by 5 first lets those sales go through the parties one by one:
    // sale 10 gets party 2 and sale 15 party 3.
    const int party = sale ? (d % 5 == 0 ? (d / 5) % size.parties : -1) : (d / 7) % size.parties;
    const int sign = type == "satis" || type == "alis_iade" ? -1 : 1;  // stock direction
    std::int64_t total = 0, kdv = 0;
    for (int j = 0; j < 10; ++j) {
      // Steps of 131 keep the ten products of a document apart as long as more than 9 * 131 = 1179
      // products are sold, which holds for both declared shop sizes.
      const int p = static_cast<int>((static_cast<std::int64_t>(d) * 7 + j * 131) % sold_products);
      const Product pr = product_of(p);
      // Quantities are in thousandths, so 2000 means two units; hence the division by 1000 in the
      // line total.
      const std::int64_t qty = 1000 * (1 + (d + j) % 3);
      const std::int64_t price = type.starts_with("alis") ? pr.buy_price : pr.sale_price;
      const std::int64_t line_total = price * qty / 1000;
      // Prices include the tax, so it is taken out of the total and not added. Two units of
      // product 1 in a sale make 2050, of which 2050 * 10 / 110 = 186 is tax.
      const std::int64_t line_kdv = line_total * pr.kdv_rate / (100 + pr.kdv_rate);
      total += line_total;
      kdv += line_kdv;
      lines.add({id + "-" + std::to_string(j), SHOP_BRANCH, id, product_id(p),
                 "Ürün " + std::to_string(100000 + p), qty, price, pr.kdv_rate, line_kdv,
                 line_total, pr.buy_price, j});
      // A cancelled sale keeps its lines and stock moves, but the moves are marked deleted.
      moves.add({id + "-m" + std::to_string(j), SHOP_BRANCH, product_id(p), SHOP_WAREHOUSE,
                 sign * qty, type, pr.buy_price, id, date, cancelled});
    }
    const bool on_credit = sale && party >= 0;
    // Credit falls due 30 days later, held at 31 December because `day_of_2026` accepts no later
    // day.
    const std::string due = on_credit ? day_of_2026(std::min(day + 30, 364)) : "";
    docs.add({id, SHOP_BRANCH, type, "NO" + std::to_string(d), date,
              party >= 0 ? Value(party_id(party)) : Value(),
              party >= 0 ? "Cari " + std::to_string(party) : std::string(), SHOP_WAREHOUSE,
              "Kasa " + std::to_string(d % 3), cancelled ? "iptal" : "tamam", total, kdv, total,
              on_credit ? 0 : total, on_credit ? total : 0, due.empty() ? Value() : Value(due),
              d % 50 == 0 ? "Not " + std::to_string(d) : ""});
    // A cancelled sale has its document, lines and moves by now, and must leave no trace in the
    // ledger, the cash or the installments.
    if (cancelled) continue;
    if (party >= 0) {
      // A positive amount means that the party owes the shop: sales and purchase returns raise the
      // balance, purchases and sales returns lower it.
      const std::int64_t debt = type == "satis" ? total : (type == "satis_iade" ? -total : 0);
      const std::int64_t owed = type == "alis" ? -total : (type == "alis_iade" ? total : 0);
      ledger.add({id + "-l", party_id(party), debt + owed, type, date,
                  due.empty() ? Value() : Value(due), id});
      if (on_credit && d % 2 == 0) {
        // Every second credit sale is half collected. `-total / 2` rounds toward zero just as
        // `total / 2` does in the installment's paid amount, so the two agree for odd totals as
        // well: 2051 gives -1025 and 1025.
        ledger.add({id + "-t", party_id(party), -total / 2, "tahsilat", date, Value(), Value()});
      }
      if (on_credit) {
        installments.add({id + "-i", party_id(party), id, due, total, d % 2 == 0 ? total / 2 : 0});
      }
    }
    // Sales on credit bring no cash. Money comes in for sales and purchase returns and goes out
    // for the other two types; every fourth document number goes through the card account.
    if (!on_credit) {
      const bool in = type == "satis" || type == "alis_iade";
      cash.add({id + "-c", SHOP_BRANCH, d % 4 == 0 ? "a-pos" : "a-kasa", in ? total : -total,
                in ? "satis" : (type == "alis" ? "alis" : "iade"), d % 4 == 0 ? "kart" : "nakit",
                date, id, Value(), "Belge NO" + std::to_string(d), "Kasa 1"});
    }
  }
  // Cash moves without a document, one for every fifty documents. The remainder is taken before
  // the sum, so number 1 is an expense of 5007 and number 10 an income of 3010. Below fifty
  // documents the loop does not run, so its division by that count never meets zero.
  for (int e = 0; e < size.documents / 50; ++e) {
    const int c = e % 6;
    cash.add({"x-" + std::to_string(e), SHOP_BRANCH, "a-banka",
              c < 4 ? -(5000 + e * 7 % 90000) : 3000 + e % 7000, c < 4 ? "gider" : "gelir",
              "havale", day_of_2026(e * 365 / (size.documents / 50)) + "T12:00:00", Value(),
              "e-" + std::to_string(c), "Fiş " + std::to_string(e), "Muhasebe"});
  }
}

void lots_and_cheques(db::Session& s, const ShopSize& size) {
  BulkInsert moves(s, models::stock_moves(),
                   {"id", "branch_id", "product_id", "warehouse_id", "qty", "kind", "unit_cost",
                    "lot", "skt", "date"});
  // Opening stock of every product: a year's sales for most, far more for every twentieth, so
  // that slow movers show.
  for (int p = 0; p < size.products; ++p) {
    moves.add({"open-" + std::to_string(p), SHOP_BRANCH, product_id(p), SHOP_WAREHOUSE,
               p % 20 == 0 ? 2'000'000 : 200'000, "acilis", product_of(p).buy_price, "", "",
               "2026-01-01T08:00:00"});
  }
  // Needs at least five products when there are lot moves, since the loop takes a remainder by
  // this count.
  const int lot_products = size.products / 5;
  for (int m = 0; m < size.lot_moves; ++m) {
    const int p = (m % lot_products) * 5;
    // One pass over all lot products shares an expiry month, and the next pass moves on by one.
    // With 2,000 lot products, move 6000 has month 3: (9 + 3) / 12 carries into 2027, the month is
    // 01 and the day 1 + 6000 % 28 = 9, so 2027-01-09. Days stop at 28 so that every month has
    // them.
    const int month = m / lot_products % 24;  // 2026-10 to 2028-09
    const std::string skt = std::to_string(2026 + (9 + month) / 12) + "-" +
                            two((9 + month) % 12 + 1) + "-" + two(1 + m % 28);
    moves.add({"lot-" + std::to_string(m), SHOP_BRANCH, product_id(p), SHOP_WAREHOUSE, 5000,
               "acilis", product_of(p).buy_price, "L" + std::to_string(m), skt,
               "2026-01-02T09:00:00"});
  }
  BulkInsert cheques(
      s, models::checks(),
      {"id", "kind", "direction", "party_id", "amount", "due_date", "status", "drawer", "date"});
  for (int c = 0; c < size.documents / 100; ++c) {
    // Odd numbers are cheques given out, all with status "verildi"; the received ones alternate
    // between "tahsil" and "portfoy".
    cheques.add({"q-" + std::to_string(c), c % 3 == 0 ? "senet" : "cek",
                 c % 2 == 0 ? "alinan" : "verilen", party_id(c % size.parties),
                 10000 + c * 13 % 500000, day_of_2026(c * 365 / (size.documents / 100)),
                 c % 4 == 0 ? "tahsil" : (c % 2 == 0 ? "portfoy" : "verildi"), "Keşideci",
                 "2026-01-05T10:00:00"});
  }
}

void generate(db::Database& database, const std::string& version, const ShopWriter& write) {
  db::init_db(database);
  db::Session s(database);
  s.begin_write();
  write(s);
  // Written in the same transaction as the rows, so a marker that can be read proves that all of
  // them were committed.
  db::kv_set(s, MARKER, version);
  s.commit();
}

// A failing read, as on a database that has no tables yet, counts as incomplete and leads to a new
// build.
bool complete(db::Database& database, const std::string& version) {
  try {
    db::Session s(database);
    return db::kv_get(s, MARKER) == version;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Serves as the cache's file or database name, the map key and the marker's value at once. The
// large shop gives 100000d-10000p-2000c-50000l-v4, so a change of size or version leads to another
// file.
std::string ShopSize::name() const {
  return std::to_string(documents) + "d-" + std::to_string(products) + "p-" +
         std::to_string(parties) + "c-" + std::to_string(lot_moves) + "l-v" + SHOP_VERSION;
}

void write_shop_rows(db::Session& session, const ShopSize& size) {
  master_data(session, size);
  documents(session, size);
  lots_and_cheques(session, size);
}

std::string cached_sqlite_file(const std::string& name, const std::string& version,
                               const ShopWriter& write) {
  const std::string file = (std::filesystem::temp_directory_path() / (name + ".db")).string();
  if (std::filesystem::exists(file)) {
    db::Database existing("sqlite:///" + file, false);
    if (complete(existing, version)) return file;
  }
  // The shop is built under another name and renamed only when finished, so a run that breaks off
  // leaves no half-filled `file`. Remains of such a run are removed first, the write-ahead log
  // included, since SQLite would apply it to the new database.
  const std::string part = file + ".part";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(part + suffix);
  {
    // The block closes the database before the rename: SQLite moves the write-ahead log into the
    // main file when the last connection closes, and the rename takes only the main file along.
    db::Database building("sqlite:///" + part, false);
    generate(building, version, write);
  }
  std::filesystem::rename(part, file);
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(part + suffix);
  return file;
}

std::string sqlite_shop_file(const ShopSize& size) {
  return cached_sqlite_file("market-report-shop-" + size.name(), size.name(),
                            [&](db::Session& s) { write_shop_rows(s, size); });
}

db::Database& sqlite_shop(const ShopSize& size) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<db::Database>> open;
  // Held while the shop is generated, so a second caller waits for it instead of building the same
  // file. If generation throws, the slot stays empty and the next call tries again.
  std::lock_guard guard(lock);
  auto& slot = open[size.name()];
  if (slot) return *slot;
  slot = std::make_unique<db::Database>("sqlite:///" + sqlite_shop_file(size), false);
  db::init_db(*slot);  // as the server's start does: indexes declared since are added
  return *slot;
}

db::Database* postgres_shop(const ShopSize& size) {
  const char* server = std::getenv("MARKET_TEST_DATABASE_URL");
  if (server == nullptr) return nullptr;
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<db::Database>> open;
  std::lock_guard guard(lock);
  auto& slot = open[size.name()];
  if (slot) return slot.get();
  std::string name = "market_report_shop_" + size.name();
  for (char& c : name) c = c == '-' ? '_' : c;
  const std::string base(server);
  // Replaces what follows the last slash with the shop's name, so the variable must hold a URL
  // that ends in a database name.
  const std::string url = base.substr(0, base.rfind('/') + 1) + name;
  {
    db::PostgresConnection admin(base);
    // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, hence the look into pg_database. The
    // connection goes to the server's given database because the shop's own may not exist yet.
    if (admin.query("SELECT 1 FROM pg_database WHERE datname = ?", {Value(name)}).rows.empty()) {
      admin.exec("CREATE DATABASE " + db::quote_ident(name));
    }
  }
  slot = std::make_unique<db::Database>(url, false);
  if (complete(*slot, size.name())) {
    db::init_db(*slot);
  } else {
    // Our own connections are given up before the drop; FORCE ends those that others still hold,
    // which would otherwise make it fail.
    slot.reset();
    {
      db::PostgresConnection admin(base);
      admin.exec("DROP DATABASE IF EXISTS " + db::quote_ident(name) + " WITH (FORCE)");
      admin.exec("CREATE DATABASE " + db::quote_ident(name));
    }
    slot = std::make_unique<db::Database>(url, false);
    generate(*slot, size.name(), [&](db::Session& s) { write_shop_rows(s, size); });
  }
  // The statistics and clean pages that autovacuum gives a database in service, which a
  // bulk load has not had time to get.
  db::PostgresConnection(url).exec("VACUUM ANALYZE");
  return slot.get();
}

services::Ctx owner_ctx(db::Session& session) {
  return services::Ctx{session,
                       SHOP_ORG,
                       SHOP_BRANCH,
                       std::string("u-owner"),
                       "Ayşe",
                       "owner",
                       core::perms_for("owner")};
}

}  // namespace market::bench
