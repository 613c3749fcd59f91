/*
 * Declares the tables that sync leaves alone, each in a function-local static built by the first
 * caller. `service_table` marks the difference from the master data: the registry appends these
 * after the synchronised tables, and SYNC_MODELS must not name them. As nothing here relies on
 * columns added behind the scenes, each list spells out its own key, organisation and creation
 * time where it needs them. Rows whose key has a computed default get one on creation; the others
 * depend on the caller to supply it.
 */
#include "market/db/models/service.hpp"

namespace market::db::models {

// The `id` here is what `org_id` refers to in the tables below. Both it and `created_at` are
// computed for each new row, so neither can serve as a DEFAULT clause if such a column is added to
// an existing table.
const Table& organizations() {
  static const Table table =
      service_table("organizations", {
                                         text("id").def(Computed::uid),
                                         text("name").required(),
                                         text("legal_name"),
                                         text("tax_office"),
                                         text("tax_no"),
                                         text("phone"),
                                         text("email"),
                                         long_text("notes"),
                                         text("created_at").def(Computed::now_iso),
                                     });
  return table;
}

// The pairing code and the token are held as hashes, each nullable and indexed: a device can be
// found by the hash of what it presents, and a row can exist before it has a token or after its
// code is gone. The plain values cannot be read back from here. `hardware_at` and `last_seen` stay
// null until something is reported.
const Table& devices() {
  static const Table table =
      service_table("devices", {
                                   text("id").def(Computed::uid),
                                   text("org_id").required().indexed(),
                                   text("branch_id").required().indexed(),
                                   text("name").def("Kasa"),
                                   text("pair_code_hash").nullable().indexed(),
                                   text("pair_expires").nullable(),
                                   text("token_hash").nullable().indexed(),
                                   text("hlc_node"),
                                   text("app_version"),
                                   text("last_seen").nullable(),
                                   text("last_ip"),
                                   boolean("revoked"),
                                   json_object("hardware"),
                                   text("hardware_at").nullable(),
                                   text("created_at").def(Computed::now_iso),
                               });
  return table;
}

// A command starts as "bekliyor" with `done_at` null, and the other two words mark how it ended.
// `payload` and `result` are objects because their shape depends on `type`. The indexes cover
// organisation and device but not `status`, so looking for waiting commands means filtering the
// rows of one device.
const Table& device_commands() {
  static const Table table = service_table(
      "device_commands", {
                             text("id").def(Computed::uid),
                             text("org_id").required().indexed(),
                             text("device_id").required().indexed(),
                             text("type").required(),
                             json_object("payload"),
                             text("status").def("bekliyor").one_of({"bekliyor", "tamam", "hata"}),
                             json_object("result"),
                             long_text("error"),
                             text("created_by"),
                             text("created_at").def(Computed::now_iso),
                             text("done_at").nullable(),
                         });
  return table;
}

// `id` is required and has no computed default, unlike in most tables here, so the code that
// stores a report must bring the id with it. `happened_at` and `created_at` are separate columns,
// so a report stored late can keep the time of the event; if neither is given, both are filled
// with the current time.
const Table& crash_reports() {
  static const Table table =
      service_table("crash_reports", {
                                         text("id").required(),
                                         text("org_id").required().indexed(),
                                         text("device_id").required().indexed(),
                                         text("kind").def("hata"),
                                         long_text("message"),
                                         json_object("detail"),
                                         text("app_version"),
                                         text("happened_at").def(Computed::now_iso),
                                         text("created_at").def(Computed::now_iso),
                                     });
  return table;
}

// One row per setting, found by `key`. The value is an object, so a setting with several parts
// fits in one row.
const Table& app_settings() {
  static const Table table = service_table("app_settings", {
                                                               text("key").required(),
                                                               json_object("value"),
                                                           });
  return table;
}

// The code is kept only as a hash, so a check has to hash the entered code and compare.
// `expires_at` is required, which means that no reset can be stored without an end. `used_at` is
// null until the code is used, and `attempts` gives the checking code a place to count tries.
const Table& password_resets() {
  static const Table table =
      service_table("password_resets", {
                                           text("id").def(Computed::uid),
                                           text("user_id").required().indexed(),
                                           text("code_hash").required(),
                                           integer("attempts"),
                                           text("expires_at").required(),
                                           text("used_at").nullable(),
                                           text("created_at").def(Computed::now_iso),
                                       });
  return table;
}

// `sender` says which side wrote the message, while each side has its own read flag, so marking a
// message read for one leaves the other's unread state alone. The index on `created_at` serves
// reading in time order.
const Table& support_messages() {
  static const Table table = service_table(
      "support_messages", {
                              text("id").def(Computed::uid),
                              text("org_id").required().indexed(),
                              text("sender").def("musteri").one_of({"musteri", "tavilor"}),
                              text("author"),
                              long_text("text"),
                              boolean("read_by_customer"),
                              boolean("read_by_admin"),
                              text("created_at").def(Computed::now_iso).indexed(),
                          });
  return table;
}

// Holds the path and size of a backup, not its contents, so deleting a row does not by itself
// remove what `path` points to.
const Table& device_backups() {
  static const Table table =
      service_table("device_backups", {
                                          text("id").def(Computed::uid),
                                          text("org_id").required().indexed(),
                                          text("device_id").required().indexed(),
                                          text("path").required(),
                                          integer("size"),
                                          text("created_at").def(Computed::now_iso),
                                      });
  return table;
}

// Everything is stored as text under a text key, so callers convert other types themselves. The
// local clock keeps its node name and high-water mark here, and treats an empty value like an
// absent one, so an empty string is not a usable way to store "set but blank" for those keys.
const Table& kv() {
  static const Table table = service_table("kv", {
                                                     text("key").required(),
                                                     long_text("value"),
                                                 });
  return table;
}

// On SQLite the last step of `migrate` sets up the "main" row here, so this table has to be in the
// list it is given and to be created before that step.
const Table& seq_counter() {
  static const Table table = service_table("seq_counter", {
                                                              text("name").required(),
                                                              integer("value"),
                                                          });
  return table;
}

// The caller supplies `id`, so a repeated request finds the row of the first one. `request_hash`
// is required so that the same key sent with a different request can be told apart from a true
// repeat. Status, content type and body together are enough to give the first reply again. The
// index on `created_at` lets old rows be found by age without a full scan.
const Table& idempotency_keys() {
  static const Table table =
      service_table("idempotency_keys", {
                                            text("id").required(),
                                            text("request_hash").required(),
                                            integer("status"),
                                            text("content_type"),
                                            long_text("reply"),
                                            text("created_at").def(Computed::now_iso).indexed(),
                                        });
  return table;
}

}  // namespace market::db::models
