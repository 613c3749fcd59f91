/*
 * Converts lots to a JSON array, which is an empty array rather than null without lots.
 */
#include "market/services/common/lots_json.hpp"

namespace market::services {

nlohmann::json lots_json(const std::vector<Lot>& lots) {
  nlohmann::json out = nlohmann::json::array();
  for (const Lot& l : lots) out.push_back({{"lot", l.lot}, {"skt", l.skt}, {"qty", l.qty}});
  return out;
}

}  // namespace market::services
