/*
 * Keeps the organisation's rate record and answers rate lookups from it. rates() returns the
 * stored record while it is recent, otherwise asks the fetch gate for a new one and falls back to
 * the old; rate() and set_manual() both go through it. Refreshing stores without committing, so
 * the calling operation has to commit, while set_manual commits itself.
 */
#include "market/services/fx/rates.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "market/core/errors.hpp"
#include "market/core/text/json_numbers.hpp"
#include "market/core/time/local_time.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/kv.hpp"
#include "market/services/fx/fetch.hpp"

namespace market::services {
namespace {

double now_s() {
  return static_cast<double>(core::wall_ms()) / 1000.0;
}

bool usable(double rate) {
  return std::isfinite(rate) && rate > 0;
}

// A record without a numeric `_at` counts as made in 1970, so rates() sees it as out of date and
// tries a refresh.
double made_at(const nlohmann::json& record) {
  const auto at = record.find("_at");
  return at != record.end() && at->is_number() ? at->get<double>() : 0;
}

void store(Ctx& ctx, const nlohmann::json& record) {
  db::kv_set(ctx.db, rates_key(ctx.db, ctx.org_id), record.dump());
}

// The typed rate of `value`, or nullopt for a value that leaves the currency as it is.
std::optional<double> typed_rate(std::string_view code, const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  double rate = 0;
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // "34,5" becomes "34.5" before it is read as a number.
    std::replace(text.begin(), text.end(), ',', '.');
    // Blank text means the field was not filled in, so it leaves the currency alone instead of
    // being refused as a bad rate.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
    rate = core::number_of(text);
  } else if (value.is_number()) {
    rate = value.get<double>();
  } else {
    throw std::invalid_argument("not a rate: " + value.dump());
  }
  if (!usable(rate)) {
    throw core::BizError(std::string(code) + " kuru sıfırdan büyük bir sayı olmalı");
  }
  return rate;
}

}  // namespace

std::string rates_key(const db::Session& session, std::string_view org_id) {
  return session.database().cloud() ? "kurlar:" + std::string(org_id) : "kurlar";
}

nlohmann::json stored_rates(Ctx& ctx) {
  const std::string text = db::kv_get(ctx.db, rates_key(ctx.db, ctx.org_id));
  // With exceptions off, unreadable text gives a discarded value, which is not an object and so
  // ends as the empty record below.
  nlohmann::json record = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) return {{"_at", 0}};
  return record;
}

nlohmann::json rates(Ctx& ctx) {
  nlohmann::json record = stored_rates(ctx);
  // A record made exactly 3600 seconds ago is still used; at 3601 a refresh is tried.
  if (now_s() - made_at(record) <= RATES_MAX_AGE_S) return record;
  std::optional<nlohmann::json> fresh = rates_fetch_gate().try_fetch();
  // An old rate is preferred to an error here. If the old record lacks the currency, rate_in is
  // where the operation fails.
  if (!fresh) return record;
  // The fetched record replaces the stored one whole, so hand-typed rates last until the first
  // successful fetch after they pass the age limit.
  store(ctx, *fresh);
  return *fresh;
}

double rate_in(const nlohmann::json& record, std::string_view code, std::string_view side) {
  if (code.empty() || code == "TRY") return 1.0;
  const auto currency = record.find(std::string(code));
  if (currency != record.end() && currency->is_object()) {
    const auto value = currency->find(std::string(side));
    // Checked again on reading, since the record comes back from stored text; a bad value ends in
    // the same error as an absent currency.
    if (value != currency->end() && value->is_number() && usable(value->get<double>())) {
      return value->get<double>();
    }
  }
  throw core::BizError(std::string(code) +
                       " kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle girin.");
}

double rate(Ctx& ctx, std::string_view code, std::string_view side) {
  return rate_in(rates(ctx), code, side);
}

nlohmann::json set_manual(Ctx& ctx, const nlohmann::json& body) {
  ctx.need("settings.manage");
  // All values are checked before the record is touched, so one bad rate refuses the whole entry
  // with nothing fetched or stored.
  std::map<std::string, double> typed;
  for (std::string_view code : KODLAR) {
    const auto value = body.find(std::string(code));
    if (value == body.end()) continue;
    if (std::optional<double> rate = typed_rate(code, *value)) typed[std::string(code)] = *rate;
  }
  // Starts from the current record so that currencies not typed keep their rates.
  nlohmann::json record = rates(ctx);
  for (const auto& [code, value] : typed) record[code] = {{"alis", value}, {"satis", value}};
  // The time belongs to the whole record: the currencies left as they were also count as fresh for
  // another hour.
  record["_at"] = now_s();
  record["kaynak"] = "elle";
  record["tarih"] = core::today();
  store(ctx, record);
  ctx.db.commit();
  return record;
}

}  // namespace market::services
