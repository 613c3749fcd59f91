#include "market/services/sync/pairing.hpp"

#include <exception>

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/db/kv.hpp"

namespace market::services {

nlohmann::json pair_computer(SyncClient& client, db::Session& session, bool signed_in,
                             const std::optional<std::string>& url, const std::string& code) {
  if (!signed_in && !db::kv_get(session, "org_id").empty()) {
    throw core::HttpError(401, "Kurulu programda eşleştirme için yönetici girişi gerekir");
  }
  // The pairing writes through sessions of its own; this one must not hold a transaction.
  session.rollback();
  nlohmann::json reply;
  try {
    reply = client.pair(url && !url->empty() ? *url : settings().cloud_url, code);
    client.sync_once();
  } catch (const core::BizError&) {
    throw;
  } catch (const std::exception& e) {
    throw core::BizError(e.what());
  }
  reply.erase("token");
  return reply;
}

}  // namespace market::services
