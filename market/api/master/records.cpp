/*
 * Gives all master tables one set of list, read, save and delete endpoints, with the table chosen
 * by the path. `master_ctx` refuses an unknown table before the caller is looked up; the handlers
 * then look the table up again and pass it to the services with the context.
 */
#include "market/api/master/records.hpp"

#include "market/api/guards.hpp"
#include "market/core/errors.hpp"
#include "market/services/master/delete.hpp"
#include "market/services/master/read.hpp"
#include "market/services/master/save.hpp"
#include "market/services/master/tables.hpp"

namespace market::api::master {
namespace {

// Null for an unknown table. The handlers dereference the result without a test, which holds only
// because `master_ctx` has already refused null; a route added here with another guard would break
// that.
const services::MasterTable* master_of(const http::ApiRequest& request) {
  return services::find_master(request.path_param("table"));
}

// `get_ctx` for a known table only.
http::Guard master_ctx() {
  http::Guard inner = get_ctx();
  // Keeps the inner guard's name and copies its check into the lambda, since `inner` is gone by
  // the time a request arrives.
  return {inner.name, [check = inner.check](const http::ApiRequest& request) {
            // The order matters: the inner check reads the database, so the table test has to
            // precede it.
            if (!master_of(request)) throw core::HttpError(404);
            return check(request);
          }};
}

services::Ctx& ctx_of(http::GuardedRequest& g) {
  return *scope(g).ctx;
}

// With no query at all this asks for the first 500 records from offset 0, active ones only. For
// the text filters a missing parameter and an empty one are the same: both give "".
services::ListFilter list_filter(const http::ApiRequest& request) {
  services::ListFilter f;
  f.q = request.query("q").value_or("");
  f.limit = request.query_int("limit", 500);
  f.offset = request.query_int("offset", 0);
  f.include_inactive = request.query_bool("include_inactive", false);
  f.kind = request.query("kind").value_or("");
  f.category_id = request.query("category_id").value_or("");
  return f;
}

http::Reply list(http::GuardedRequest& g) {
  return http::Reply::json(
      services::list_records(ctx_of(g), *master_of(g.request), list_filter(g.request)));
}

http::Reply read(http::GuardedRequest& g) {
  return http::Reply::json(
      services::read_record(ctx_of(g), *master_of(g.request), g.request.path_param("id_")));
}

http::Reply save(http::GuardedRequest& g) {
  return http::Reply::json(
      services::save_record(ctx_of(g), *master_of(g.request), g.request.body()));
}

http::Reply remove(http::GuardedRequest& g) {
  services::delete_record(ctx_of(g), *master_of(g.request), g.request.path_param("id_"));
  return http::Reply::json({{"ok", true}});
}

}  // namespace

void add_record_routes(http::Router& router) {
  router.add({"GET", "/api/m/{table}", master_ctx(), list, "Ana kayıtların listesi"});
  router.add({"GET", "/api/m/{table}/{id_}", master_ctx(), read, "Tek ana kayıt"});
  // Writes need the permission of the table in the path.
  router.add({"POST", "/api/m/{table}", master_ctx(), save, "Ana kayıt ekleme / güncelleme"});
  router.add({"DELETE", "/api/m/{table}/{id_}", master_ctx(), remove, "Ana kayıt silme"});
}

}  // namespace market::api::master
