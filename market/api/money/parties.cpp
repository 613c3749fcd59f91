/*
 * Serves a party's statement and its late interest. Preview and posting work out the rate by the
 * same two calls and then both use `late_interest`, whose last argument alone decides whether the
 * amount is booked, so the two cannot drift apart.
 */
#include "market/api/money/parties.hpp"

#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/money/credit/late_interest.hpp"
#include "market/services/money/credit/statement.hpp"

namespace market::api::money {
namespace {

using nlohmann::json;

http::Reply statement(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  return http::Reply::json(services::statement(*scope(g).ctx, r.path_param("pid"),
                                               r.query("date_from"), r.query("date_to")));
}

http::Reply interest_preview(http::GuardedRequest& g) {
  services::Ctx& ctx = *scope(g).ctx;
  const std::optional<std::string> sent = g.request.query("rate");
  const double rate =
      services::monthly_interest_rate(ctx, services::rate_from(sent ? json(*sent) : json()));
  // False only calculates, so no after-write hooks are needed here.
  return http::Reply::json(
      {{"amount", services::late_interest(ctx, g.request.path_param("pid"), rate, false)}});
}

http::Reply interest_post(http::GuardedRequest& g) {
  services::Ctx& ctx = *scope(g).ctx;
  const json& body = g.request.body();
  const auto sent = body.find("rate");
  const double rate = services::monthly_interest_rate(
      ctx, services::rate_from(sent == body.end() ? json() : *sent));
  const std::int64_t amount = services::late_interest(ctx, g.request.path_param("pid"), rate, true);
  // Runs whatever the amount, also when it is 0.
  services::after_write();
  return http::Reply::json({{"amount", amount}});
}

}  // namespace

void add_party_routes(http::Router& router) {
  router.add({"GET", "/api/parties/{pid}/statement", get_ctx(), statement, "Cari hesap ekstresi"});
  router.add(
      {"GET", "/api/parties/{pid}/interest", get_ctx(), interest_preview, "Vade farkı önizlemesi"});
  // Needs cash.manage only when there is interest to post.
  router.add({"POST", "/api/parties/{pid}/interest", get_ctx_writing(), once_per_key(interest_post),
              "Vade farkı kaydetme"});
}

}  // namespace market::api::money
