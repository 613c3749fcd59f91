#pragma once

#include "market/http/router.hpp"

namespace market::api::master {

// `/api/m/{table}` and `/api/m/{table}/{id_}`: list, read, save and delete the master-data
// records of the fixed tables. Any other `{table}` is answered 404 without text before the
// caller is even looked up, so no database work is done for it.
void add_record_routes(http::Router& router);

}  // namespace market::api::master
