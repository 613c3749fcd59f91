// The text of a reply the size of the till's sale answer (about 7 KB): nlohmann's dump against
// the reply writer.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "market/http/json_text.hpp"

namespace {

using nlohmann::json;

// Members as a stored row has them: ids, texts (some Turkish), amounts, flags, stamps.
void add_row_members(json& row, const std::string& prefix, int count) {
  static const char* const texts[] = {"Ana depo", "Çikolatalı gofret",       "Şeker 1 kg",
                                      "nakit",    "İstanbul Kadıköy şubesi", "tamamlandı"};
  // Each pass adds one new key, so the loop ends when the row holds `count` members. A null row
  // has size 0 and turns into an object at the first assignment.
  for (int i = 0; row.size() < static_cast<std::size_t>(count); ++i) {
    const std::string key = prefix + "_" + std::to_string(i);
    switch (i % 6) {
      case 0:
        row[key + "_id"] = "01HZX3K8M2Q7T9V4B6N1C5D0E" + std::to_string(i % 10);
        break;
      case 1:
        row[key + "_ad"] = texts[(i / 6) % 6];
        break;
      case 2:
        row[key + "_tutar"] = 1234500 + i * 17;
        break;
      case 3:
        // Only i = 3, 9, 15, 21 and so on arrive here, for which this alternates between false and
        // true.
        row[key + "_aktif"] = i % 4 == 1;
        break;
      case 4:
        row[key + "_at"] = "2024-06-07T14:3" + std::to_string(i % 10) + ":05.123+03:00";
        break;
      default:
        // Null for i = 5 and 35, a text otherwise. Both branches are wrapped in json to give the
        // conditional one type.
        row[key + "_not"] = i % 5 == 0 ? json(nullptr) : json(texts[(i / 6 + 3) % 6]);
        break;
    }
  }
}

// Makes 48 + 5 * 30 + 3 * 8 = 222 row members. The arrays are added after the document's own
// members, since the filling loop counts everything in the row.
json sale_reply() {
  json document;
  add_row_members(document, "belge", 48);
  json lines = json::array();
  for (int i = 0; i < 5; ++i) {
    json line;
    add_row_members(line, "satir", 30);
    lines.push_back(line);
  }
  json payments = json::array();
  for (int i = 0; i < 3; ++i) {
    json payment;
    add_row_members(payment, "odeme", 8);
    payments.push_back(payment);
  }
  document["satirlar"] = lines;
  document["odemeler"] = payments;
  return document;
}

void BM_JsonReplyDump(benchmark::State& state) {
  const json reply = sale_reply();
  for (auto _ : state) {
    // Compact, with Turkish letters left as UTF-8; invalid bytes would be replaced instead of
    // throwing.
    benchmark::DoNotOptimize(reply.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  state.SetBytesProcessed(state.iterations() * reply.dump().size());
}
BENCHMARK(BM_JsonReplyDump)->Unit(benchmark::kMicrosecond);

void BM_JsonReplyText(benchmark::State& state) {
  const json reply = sale_reply();
  for (auto _ : state) benchmark::DoNotOptimize(market::http::json_text(reply));
  // Uses the length of nlohmann's text, as the other benchmark does, so the two rates differ by
  // time alone.
  state.SetBytesProcessed(state.iterations() * reply.dump().size());
}
BENCHMARK(BM_JsonReplyText)->Unit(benchmark::kMicrosecond);

}  // namespace
