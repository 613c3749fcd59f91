#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/query.hpp"
#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/session.hpp"

namespace market::services {

// The business context of one operation: the open session and who acts, for which
// organisation and branch, with which permissions. It owns nothing: the session belongs to
// the request (or the background task) and must outlive the context. Used by one thread.
struct Ctx {
  db::Session& db;
  std::string org_id;
  std::optional<std::string> branch_id;
  std::optional<std::string> user_id;
  std::string user_name;
  std::string role = "cashier";
  std::set<std::string> perms;

  // Nothing when `perm` is granted; otherwise core::BizError "Bu işlem için yetkiniz yok:
  // {label}", code "yetki", status 403.
  void need(std::string_view perm) const;

  // Column values of a new row by column name, set in their order. Names are the code's own
  // literals.
  using Fields = std::vector<std::pair<std::string_view, db::Value>>;

  // A new row of the synchronised `table`, queued in the session (written at the next flush).
  // `fields` sets columns by name (a column the declaration lacks throws
  // std::invalid_argument; a value the column does not take throws core::BizError). Unless
  // given: `id` is a new UUID, `org_id` the context's organisation, and `branch_id` null for
  // organisation-wide tables and the context's branch for all others.
  db::RowPtr create(const db::Table& table, const Fields& fields = {});

  // The organisation's rows of `table`. With `branch` (and a context branch, and a table
  // that has `branch_id`) only the branch's rows and those without a branch; unless
  // `include_deleted`, deleted rows are left out. Callers add conditions and order.
  db::Query q(const db::Table& table, bool branch = true, bool include_deleted = false) const;

  // The row of the organisation with primary key `id`, whatever its branch. An empty id, a
  // missing, foreign or deleted row throw core::BizError "{what} bulunamadı", code
  // "bulunamadi", status 404.
  db::RowPtr get(const db::Table& table, std::string_view id,
                 std::string_view what = "Kayıt") const;
  // `get` of every id in one query: the rows in the order of `ids` (an id given twice gives
  // the same row twice), refusing as `get` does at the first id that it would refuse.
  std::vector<db::RowPtr> get_each(const db::Table& table, const std::vector<std::string>& ids,
                                   std::string_view what = "Kayıt") const;

  // Queues an audit-log entry of the context's branch: the user's name, the action word, the
  // table, the row id and the first 2000 characters of `detail`.
  void audit(std::string_view action, std::string_view entity = "", std::string_view entity_id = "",
             std::string_view detail = "");

 private:
  void refuse_unless_ours(const db::Table& table, const db::Row* row, std::string_view what) const;
};

// Every column of `row` by name except `excluded`, JSON columns as lists or objects.
nlohmann::json to_dict(const db::Row& row, const std::set<std::string>& excluded = {});

}  // namespace market::services
