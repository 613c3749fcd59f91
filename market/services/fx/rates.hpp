#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"
#include "market/services/common/context.hpp"

// Exchange rates: the rate record kept in `kv`, refreshed from the central bank's daily
// rates file when it is more than an hour old, or entered by hand.
//
// The record is a JSON object {`tarih`, `_at` (seconds since 1970, UTC), `kaynak` ("TCMB" or
// "elle"), and per delivered currency {`alis`, `satis`}: lira per one unit}. Every rate in
// it is a finite number above 0: rates that are not are refused when typed and treated as
// missing when read, so no sale, price or balance is ever computed with a rate of 0.
namespace market::services {

// The foreign currencies handled.
inline constexpr std::array<std::string_view, 3> KODLAR{"USD", "EUR", "GBP"};

// Seconds a record is used before a refresh is tried.
inline constexpr double RATES_MAX_AGE_S = 3600;

// The `kv` key of the organisation's record: "kurlar" on the shop computer; on the cloud,
// which serves many organisations from one `kv`, "kurlar:{org_id}", so a rate typed in one
// organisation never reaches another.
std::string rates_key(const db::Session& session, std::string_view org_id);

// The stored record as it is, without refreshing: an absent, empty or unreadable value is
// the empty record {"_at": 0}.
nlohmann::json stored_rates(Ctx& ctx);

// The record, refreshed first when it is older than RATES_MAX_AGE_S: a fetched record is
// stored in the context's transaction (committed with the operation that asked) and used;
// when no fetch is made or it fails (see fx_fetch.hpp) the old record is used. Never fails
// for want of network.
nlohmann::json rates(Ctx& ctx);

// Lira per one unit of `code` in `record` on `side` ("satis" selling, "alis" buying): 1 for
// "" and "TRY". A currency that is absent, or whose rate is not a finite number above 0,
// throws core::BizError "{code} kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru
// elle girin.".
double rate_in(const nlohmann::json& record, std::string_view code,
               std::string_view side = "satis");

// `rate_in` over `rates(ctx)`.
double rate(Ctx& ctx, std::string_view code, std::string_view side = "satis");

// Rates typed by hand: `body` maps USD, EUR and GBP to a number or a text with "," or "." as
// its decimal sign; null, absent and empty values leave that currency as it is. Requires
// `settings.manage`; a rate that is not above 0 or not finite is refused with core::BizError
// "{code} kuru sıfırdan büyük bir sayı olmalı"; a text that is not a number throws
// std::invalid_argument. Then the current record (refreshed as by `rates`) gets each given
// rate as both `alis` and `satis`, `_at` now, `kaynak` "elle", `tarih` today; it is stored
// and committed and returned.
nlohmann::json set_manual(Ctx& ctx, const nlohmann::json& body);

}  // namespace market::services
