#pragma once

#include "market/db/schema/table.hpp"

// The service tables, never exchanged by sync and never stamped: tenants, the cloud's
// records of paired computers and of the work sent to them, operator settings, password
// resets, support messages, uploaded backups, the key/value store and the counter behind
// the local change sequence. Each function returns the one declaration of its table, built
// on first use; the references stay valid for the whole process.
namespace market::db::models {

const Table& organizations();
const Table& devices();
const Table& device_commands();
const Table& crash_reports();
const Table& app_settings();
const Table& password_resets();
const Table& support_messages();
const Table& device_backups();
const Table& kv();
const Table& seq_counter();
// One row per retried-request key of a user: the request it was first sent with and the reply.
const Table& idempotency_keys();

}  // namespace market::db::models
