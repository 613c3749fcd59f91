/*
 * Gathers the master-data, user and branch routes, so a caller registers them with one call.
 */
#include "market/api/data.hpp"

#include "market/api/data_branch.hpp"
#include "market/api/data_master.hpp"
#include "market/api/data_users.hpp"

namespace market::api::data {

void add_routes(app::Router& router) {
  add_master_routes(router);
  add_user_routes(router);
  add_branch_routes(router);
}

}  // namespace market::api::data
