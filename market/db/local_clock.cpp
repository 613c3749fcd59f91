/*
 * Gives the in-memory clock a stable node name and a starting mark, both kept as `kv` rows so that
 * they outlive the process.
 */
#include "market/db/local_clock.hpp"

#include "market/core/security/random.hpp"
#include "market/core/time/hlc.hpp"
#include "market/db/kv.hpp"
#include "market/db/session.hpp"

namespace market::db {

void record_clock_high_water(Session& session, std::string_view hlc) {
  kv_set(session, HLC_LAST_KEY, hlc);
}

void init_local_clock(Database& db) {
  Session session(db);
  std::string node = kv_get(session, "hlc_node");
  if (node.empty()) {
    node = core::random_hex(4);
    // Eight random digits behind an "l" make nine characters and the cut leaves eight: "3fa91c07"
    // becomes "l3fa91c0".
    node.insert(0, 1, 'l').resize(8);
    kv_set(session, "hlc_node", node);
  }
  const std::string high_water = kv_get(session, HLC_LAST_KEY);
  session.commit();
  auto& clock = core::hlc::clock();
  clock.set_node(node);
  if (!high_water.empty()) clock.receive(high_water);
}

void init_local_clock() {
  init_local_clock(database());
}

}  // namespace market::db
