/*
 * Checks that `rows_json_text` writes a list of database rows exactly as nlohmann would write the
 * array of their `to_json()` records. The test builds both texts from the same rows and compares
 * them byte for byte.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "market/db/models/transactions.hpp"
#include "market/http/json_text.hpp"

namespace market::http {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;

// A document row with `fields` set over its defaults.
db::RowPtr document(const Json& fields) {
  db::RowPtr row = db::Row::create(db::models::documents());
  for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
  return row;
}

TEST(RowsJsonText, RowsComeOutAsTheListOfTheirRecordsWouldInNlohmannsText) {
  // The first row has the int64 limits, a null and a nested array. The second has control
  // characters, invalid UTF-8 and 0.1 + 0.2, which needs 17 digits (0.30000000000000004) to be
  // read back exactly.
  const std::vector<db::RowPtr> rows = {
      document({{"doc_type", "satis"},
                {"no", "STF0811202600001"},
                {"date", "2026-11-08T10:00:00"},
                {"party_id", nullptr},
                {"total", std::numeric_limits<std::int64_t>::min()},
                {"paid", std::numeric_limits<std::int64_t>::max()},
                {"fx_rate", 32.1234},
                {"area_dekar", 1e-7},
                {"campaigns", Json::array({"Yaz \"indirimi\"", "İkinci ürün"})}}),
      document({{"doc_type", "alis"},
                {"date", "2026-11-08T10:00:00"},
                {"party_name", "Çiftçi\n\tAhmet\x01 \\ / ğüşıöç ₺"},
                {"note", "bozuk \xff\xfe metin \xc3"},
                {"deleted", true},
                {"fx_rate", 0.1 + 0.2}}),
  };
  Json list = Json::array();
  for (const db::RowPtr& row : rows) list.push_back(row->to_json());
  EXPECT_EQ(rows_json_text(rows), list.dump(-1, ' ', false, Json::error_handler_t::replace));
  // No rows must still give a valid empty array.
  EXPECT_EQ(rows_json_text({}), "[]");
}

}  // namespace
}  // namespace market::http
