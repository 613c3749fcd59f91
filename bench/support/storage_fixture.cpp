/*
 * Supplies the storage benchmarks with throwaway databases and sample rows. The two database
 * functions each keep one static Scratch, which opens and migrates a database on first request,
 * returns the same one afterwards, and removes everything when the process exits. The row helpers
 * are independent of that: add_row() writes through a session, while typical_sale() only describes
 * rows and touches no database.
 */
#include "bench/support/storage_fixture.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "market/core/security/random.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/sql.hpp"

namespace market::bench {
namespace {

using db::Value;

// Owns either a temporary folder or a PostgreSQL database, depending on the constructor used. The
// members of the other kind stay empty, and the destructor reads that to decide what to remove.
struct Scratch {
  std::filesystem::path folder;
  std::string pg_server;
  std::string pg_name;
  // Keyed by the `cloud` flag, so a scratch holds at most two databases. The pointers get() hands
  // out stay valid until the scratch is destroyed.
  std::map<bool, std::unique_ptr<db::Database>> open;

  // An SQLite scratch folder.
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "market-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp replaced the X's in place, so `pattern` now holds the name of the folder it created.
    folder = pattern;
  }

  // A new database on the PostgreSQL server at `server`.
  explicit Scratch(std::string server)
      : pg_server(std::move(server)), pg_name("market_bench_" + core::random_hex(6)) {
    db::PostgresConnection admin(pg_server);
    // The random suffix keeps concurrent runs apart on one server. A database name cannot be a
    // bound parameter, so it is quoted into the statement.
    admin.exec("CREATE DATABASE " + db::quote_ident(pg_name));
  }

  // A copy would delete the same folder or database a second time.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  ~Scratch() {
    // The databases are closed first, so that nothing still has the file or the server database
    // open when it is removed.
    open.clear();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    if (!pg_name.empty()) {
      // PostgreSQL refuses to drop the database a session is connected to, so this connects
      // through the original URL. FORCE ends sessions that are still attached to the scratch
      // database.
      db::PostgresConnection admin(pg_server);
      admin.exec("DROP DATABASE IF EXISTS " + db::quote_ident(pg_name) + " WITH (FORCE)");
    }
  }

  db::Database* get(const std::string& url, bool cloud) {
    // Indexing creates an empty slot for a flag not seen before; only then is the database opened
    // and migrated, so later calls cost a lookup.
    auto& slot = open[cloud];
    if (!slot) {
      slot = std::make_unique<db::Database>(url, cloud);
      db::init_db(*slot);
    }
    return slot.get();
  }
};

}  // namespace

db::Database* sqlite_database(bool cloud) {
  static Scratch scratch;
  return scratch.get("sqlite:///" + (scratch.folder / "market.db").string(), cloud);
}

db::Database* postgres_database(bool cloud) {
  const char* server = std::getenv("MARKET_TEST_DATABASE_URL");
  // Tested before the static below, which is initialised only when control reaches it; without the
  // variable no connection is attempted.
  if (server == nullptr) return nullptr;
  static Scratch scratch{std::string(server)};
  std::string url = scratch.pg_server;
  url = url.substr(0, url.rfind('/') + 1) + scratch.pg_name;
  return scratch.get(url, cloud);
}

db::RowPtr add_row(db::Session& session, const db::Table& table, const char* org,
                   std::initializer_list<std::pair<const char*, db::Value>> fields) {
  db::RowPtr row = session.add(db::Row::create(table));
  row->set("org_id", org);
  // Set after org_id, so an org_id among `fields` is written later than the `org` argument.
  for (const auto& [column, value] : fields) row->set(column, value);
  return row;
}

std::vector<RowSpec> typical_sale() {
  using namespace db::models;
  const char* org = "5b0c0a52-4d7e-4f33-9a55-8f1e2c3d4b5a";
  const char* branch = "7f3d2c1b-0a9e-4d8c-b7a6-5e4f3a2b1c0d";
  const char* date = "2026-11-08T14:22:05";
  // Lines, stock movements, payments and the ledger entry carry this as doc_id, and the audit
  // entry as entity_id, which ties them to one sale.
  const Value doc_id = "1c9e6f0a-2b3d-4e5f-8a7b-9c0d1e2f3a4b";
  std::vector<RowSpec> rows;
  // The amounts agree with each other: gross 184750 less discount 2500 is total 182250, which is
  // paid 100000 plus credit 82250.
  rows.push_back({&documents(),
                  {{"doc_type", "satis"},
                   {"no", "STF0811202600017"},
                   {"date", date},
                   {"party_id", "e1d2c3b4-a596-4877-8899-aabbccddeeff"},
                   {"party_name", "Mehmet Yılmaz"},
                   {"user_name", "Kasa 1"},
                   {"gross", 184750},
                   {"discount", 2500},
                   {"kdv", 16568},
                   {"total", 182250},
                   {"paid", 100000},
                   {"credit", 82250},
                   {"org_id", org},
                   {"branch_id", branch}}});
  // Quantities are in thousandths: qty 2000 is 2 units, and 2 × 18450 gives total 36900. The tax
  // is contained in that total: 36900 × 10 / 110 is 3354 after dropping the fraction.
  for (int i = 0; i < 5; ++i) {
    rows.push_back({&doc_lines(),
                    {{"doc_id", doc_id},
                     {"product_id", "p-" + std::to_string(i)},
                     {"name", "Domates tohumu 100 g"},
                     {"qty", 2000},
                     {"price", 18450},
                     {"kdv_rate", 10},
                     {"kdv", 3354},
                     {"total", 36900},
                     {"cost", 12000},
                     {"lot", "L2026-11"},
                     {"skt", "2027-06-30"},
                     {"sort", i},
                     {"org_id", org},
                     {"branch_id", branch}}});
  }
  // One movement per line, with the same product and the quantity negated because the goods leave
  // the stock.
  for (int i = 0; i < 5; ++i) {
    rows.push_back({&stock_moves(),
                    {{"product_id", "p-" + std::to_string(i)},
                     {"warehouse_id", "w-1"},
                     {"qty", -2000},
                     {"kind", "satis"},
                     {"unit_cost", 12000},
                     {"lot", "L2026-11"},
                     {"skt", "2027-06-30"},
                     {"doc_id", doc_id},
                     {"date", date},
                     {"user_name", "Kasa 1"},
                     {"org_id", org},
                     {"branch_id", branch}}});
  }
  // Two payments of 50000 make up the document's paid 100000.
  for (const char* method : {"nakit", "kart"}) {
    rows.push_back({&cash_moves(),
                    {{"account_id", "a-1"},
                     {"amount", 50000},
                     {"kind", "satis"},
                     {"method", method},
                     {"date", date},
                     {"doc_id", doc_id},
                     {"user_name", "Kasa 1"},
                     {"org_id", org},
                     {"branch_id", branch}}});
  }
  // Books the unpaid part, equal to the document's credit, to the same party.
  rows.push_back({&ledger(),
                  {{"party_id", "e1d2c3b4-a596-4877-8899-aabbccddeeff"},
                   {"amount", 82250},
                   {"kind", "satis"},
                   {"date", date},
                   {"doc_id", doc_id},
                   {"user_name", "Kasa 1"},
                   {"org_id", org},
                   {"branch_id", branch}}});
  rows.push_back({&audit_log(),
                  {{"user_name", "Kasa 1"},
                   {"action", "satis"},
                   {"entity", "documents"},
                   {"entity_id", doc_id},
                   {"detail", "STF0811202600017"},
                   {"org_id", org},
                   {"branch_id", branch}}});
  return rows;
}

}  // namespace market::bench
