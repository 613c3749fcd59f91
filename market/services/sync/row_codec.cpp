/*
 * Turns stored rows into the JSON of sync traffic, and received JSON back into typed column
 * values. On the way in, each key is looked up in the table, its value converted, then passed
 * through a size check and a check against the column's declared words; the first refusal ends the
 * reading. Absent columns are not a refusal at that stage: missing_required tests for them
 * separately on the decoded fields.
 */
#include "market/services/sync/row_codec.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/registry.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

// The regulatory endpoint stores whatever state word the user sends in these.
bool takes_any_word(const db::Table& table, const db::Column& column) {
  return table.name() == "documents" &&
         (column.name == "bku_status" || column.name == "gts_status");
}

// Returns "" when the value fits, otherwise only the tail of a message; decode_row puts the table
// and column in front of it.
std::string size_problem(const db::Column& column, const db::Value& value) {
  switch (value.kind()) {
    case db::ValueKind::text:
      // Counted in characters, not bytes: 500 letters "ş" take 1000 bytes in UTF-8 and still pass.
      if (column.type == db::ColumnType::text &&
          core::char_count(value.as_text()) > SYNC_TEXT_CHARS) {
        return "en çok " + std::to_string(SYNC_TEXT_CHARS) + " karakter olmalı";
      }
      if (value.as_text().size() > SYNC_LONG_BYTES) return "çok uzun";
      return "";
    case db::ValueKind::json:
      // Measured on the compact dump, so spacing in the received JSON does not count.
      if (value.as_json().dump().size() > SYNC_LONG_BYTES) return "çok büyük";
      return "";
    default:
      return "";
  }
}

std::string word_problem(const db::Table& table, const db::Column& column, const db::Value& value) {
  // A null passes here because its kind is not text.
  if (column.values.empty() || value.kind() != db::ValueKind::text ||
      takes_any_word(table, column)) {
    return "";
  }
  const auto& words = column.values;
  if (std::find(words.begin(), words.end(), value.as_text()) != words.end()) return "";
  return "tanımlı değerlerden biri olmalı";
}

}  // namespace

nlohmann::json serialize(const db::Row& row) {
  nlohmann::json out = row.to_json();
  out.erase("seq");
  for (const auto& secret : db::models::SECRET_COLUMNS) {
    // SECRET_COLUMNS covers several tables, so the table name must match too; a column of the same
    // name elsewhere stays in the output.
    if (secret.table == row.table().name()) out.erase(std::string(secret.column));
  }
  return out;
}

DecodedRow decode_row(const db::Table& table, const nlohmann::json& row) {
  DecodedRow decoded;
  for (const auto& [key, raw] : row.items()) {
    const db::Column* column = table.find(key);
    // Skipped before conversion, so a malformed value under an ignored key cannot refuse the row.
    if (!column || key == "seq" || db::models::is_secret(table.name(), key)) continue;
    db::Value value;
    try {
      value = column_value(table, *column, raw);
    } catch (const core::BizError& refused) {
      decoded.problem = refused.msg;
      // Columns read before the refusal remain in `fields`, so a caller must look at `problem`
      // first.
      return decoded;
    }
    std::string problem = size_problem(*column, value);
    if (problem.empty()) problem = word_problem(table, *column, value);
    if (!problem.empty()) {
      decoded.problem = "Geçersiz değer: " + table.name() + "." + key + " " + problem;
      return decoded;
    }
    decoded.fields.emplace(key, std::move(value));
  }
  return decoded;
}

std::string missing_required(const db::Table& table, const SyncFields& fields) {
  for (const db::Column& column : table.columns()) {
    if (!column.is_required) continue;
    const auto it = fields.find(column.name);
    // A column sent as null counts as missing, just like one not sent.
    if (it == fields.end() || it->second.is_null()) return column.name;
  }
  return "";
}

}  // namespace market::services
