/*
 * Builds document numbers from a type prefix, the day and a counter kept in the `kv` table.
 */
#include "market/services/common/doc_numbers.hpp"

#include <map>

#include "market/core/time/local_time.hpp"
#include "market/db/kv.hpp"

namespace market::services {

std::string doc_prefix(std::string_view doc_type) {
  static const std::map<std::string, std::string, std::less<>> prefixes = {
      {"satis", "STF"}, {"alis", "IRS"},   {"satis_iade", "SI"}, {"alis_iade", "AI"},
      {"teklif", "T"},  {"siparis", "SP"}, {"tsiparis", "TS"},
  };
  const auto it = prefixes.find(doc_type);
  return it == prefixes.end() ? "B" : it->second;
}

std::string doc_counter_prefix(std::string_view branch_id) {
  return "docno:" + std::string(branch_id) + ":";
}

std::string next_doc_no(Ctx& ctx, std::string_view doc_type) {
  const std::string date = core::today();  // YYYY-MM-DD
  // 2024-03-05 becomes "05" + "03" + "2024", that is 05032024.
  const std::string day = date.substr(8, 2) + date.substr(5, 2) + date.substr(0, 4);
  std::string prefix = doc_prefix(doc_type);
  if (ctx.db.database().cloud()) {
    // The W also enters the counter's key, so cloud numbers count separately from the shop's.
    prefix = "W" + prefix;
    db::lock_org(ctx.db, ctx.org_id);
  }
  const std::string key = doc_counter_prefix(ctx.branch_id.value_or("")) + prefix + ":" + day;
  std::string counter = std::to_string(db::kv_next(ctx.db, key));
  // Pads 7 to 00007, giving STF0503202400007 for `satis`; 123456 is already longer and stays
  // whole.
  if (counter.size() < 5) counter.insert(0, 5 - counter.size(), '0');
  return prefix + day + counter;
}

}  // namespace market::services
