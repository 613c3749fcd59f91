#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"
#include "market/services/sync/client_worker.hpp"

namespace market::services {

// The pairing of `/api/local/pair` and `/api/local/pair-auth`. `signed_in` says whether the
// caller is a signed-in user allowed to manage devices; it is never taken from the request.
// A shop that is set up (`org_id` in `kv`, read through `session`) refuses a caller who is not
// signed in with core::HttpError 401 "Kurulu programda eşleştirme için yönetici girişi
// gerekir". Then pairs with `url` (default: the configured cloud address) and runs the first
// exchange at once; any failure of either is a core::BizError (400) with the failure's text,
// the pairing staying stored when only the exchange failed. Returns the pairing reply without
// its token.
nlohmann::json pair_computer(SyncClient& client, db::Session& session, bool signed_in,
                             const std::optional<std::string>& url, const std::string& code);

}  // namespace market::services
