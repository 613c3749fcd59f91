/*
 * Serves the cash desk and the installment list by turning query parameters and JSON bodies into
 * calls on the money services. The read handlers send the service's result straight back. The
 * writes share one template that reads the body, runs the operation and then the after-write
 * hooks. Each write is wrapped in once_per_key, so a repeat with the same Idempotency-Key gets the
 * stored reply instead of a second posting; without that header the handler runs every time.
 */
#include "market/api/money/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/money/cash_requests.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/money/cash/cash_access.hpp"
#include "market/services/money/cash/cash_moves_list.hpp"
#include "market/services/money/cash/day_summary.hpp"
#include "market/services/money/credit/installments_list.hpp"

namespace market::api::money {
namespace {

http::Reply moves(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  services::CashMoveFilter filter;
  // An absent text filter becomes "", so the service cannot tell it from one sent empty.
  filter.account_id = r.query("account_id").value_or("");
  filter.date_from = r.query("date_from").value_or("");
  filter.date_to = r.query("date_to").value_or("");
  filter.limit = r.query_int("limit", services::DEFAULT_CASH_MOVE_ROWS);
  return http::Reply::json(services::list_cash_moves(*scope(g).ctx, filter));
}

http::Reply day(http::GuardedRequest& g) {
  services::Ctx& ctx = *scope(g).ctx;
  // Access is checked before the summary is computed. The date stays optional, which leaves the
  // choice of day for a request without one to the service.
  services::need_cash_read(ctx);
  return http::Reply::json(services::day_summary(ctx, g.request.query("date")));
}

// A write: the operation on the request read by `read`, then the after-write hooks.
template <auto read, auto operation>
http::Reply write(http::GuardedRequest& g) {
  // A body that `read` refuses throws before the operation starts, and an operation that throws
  // skips the hooks below.
  const nlohmann::json reply = operation(*scope(g).ctx, read(g.request.body()));
  services::after_write();
  return http::Reply::json(reply);
}

http::Reply installments(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  // Without `open_only` the service is asked for open installments; a caller has to send false to
  // widen the list.
  return http::Reply::json(services::list_installments(
      *scope(g).ctx, r.query("party_id").value_or(""), r.query_bool("open_only", true)));
}

}  // namespace

void add_routes(http::Router& router) {
  router.add(
      {"GET", "/api/cash/moves", get_ctx(), moves, "Kasa hareketleri", services::CASH_READ_PERMS});
  // With a key, once_per_key holds the commit until the reply is stored, so the hooks inside
  // `write` run before the commit and once_per_key runs them again after it.
  router.add({"POST",
              "/api/cash/collect",
              get_ctx_writing(),
              once_per_key(write<read_collect_request, services::collect>),
              "Tahsilat / ödeme",
              {"cash.manage"}});
  router.add({"POST",
              "/api/cash/expense",
              get_ctx_writing(),
              once_per_key(write<read_expense_request, services::expense>),
              "Gelir / gider fişi",
              {"cash.manage"}});
  router.add({"POST",
              "/api/cash/transfer",
              get_ctx_writing(),
              once_per_key(write<read_transfer_request, services::transfer_between_accounts>),
              "Hesaplar arası virman",
              {"cash.manage"}});
  router.add(
      {"GET", "/api/cash/day", get_ctx(), day, "Günlük kasa özeti", services::CASH_READ_PERMS});
  router.add({"POST",
              "/api/cash/close-day",
              get_ctx_writing(),
              once_per_key(write<read_close_day_request, services::close_day>),
              "Gün sonu",
              {"cash.close_day"}});
  router.add({"GET", "/api/installments", get_ctx(), installments, "Taksitler"});
}

}  // namespace market::api::money
