#include "market/services/sync/push.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "market/core/text/utf8.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/registry.hpp"
#include "market/log.hpp"
#include "market/services/sync/apply_row.hpp"
#include "market/services/sync/limits.hpp"
#include "market/services/sync/row_codec.hpp"
#include "market/services/sync/stored_rows.hpp"
#include "market/services/sync/user_rules.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// A change as read for its checks.
struct Incoming {
  const db::Table* table = nullptr;
  json table_sent;  // `table` as sent, null when absent
  json id_sent;     // the row's `id` as sent, null when absent
  const json* row = nullptr;
  DecodedRow decoded;
};

struct Refusal {
  std::string reason;
  std::string detail;  // for the log only
};

const json EMPTY_ROW = json::object();

Incoming read_change(const json& change) {
  Incoming in;
  if (!change.is_object()) return in;
  in.table_sent = change.value("table", json());
  const auto row = change.find("row");
  in.row = row == change.end() || row->is_null() ? &EMPTY_ROW : &*row;
  if (in.row->is_object()) in.id_sent = in.row->value("id", json());
  if (in.table_sent.is_string())
    in.table = db::models::find_table(in.table_sent.get<std::string>());
  if (in.table && !in.table->synced()) in.table = nullptr;
  return in;
}

bool has_id(const Incoming& in) {
  return in.id_sent.is_string() && !in.id_sent.get_ref<const std::string&>().empty();
}

std::string text_of(const SyncFields& fields, std::string_view column) {
  const auto it = fields.find(column);
  return it == fields.end() || it->second.kind() != db::ValueKind::text ? "" : it->second.as_text();
}

// Rows that a collection in any shop may settle: a stored one may change from another
// branch while it keeps its branch.
bool settled_across_branches(std::string_view table) {
  return table == "installments" || table == "checks";
}

// Whether a column sent in `sent` holds another value in `kept`.
bool changed_on_the_way(const SyncFields& sent, const SyncFields& kept) {
  for (const auto& [column, value] : kept) {
    const auto it = sent.find(column);
    if (it != sent.end() && it->second != value) return true;
  }
  return false;
}

class PushRun {
 public:
  PushRun(db::Session& session, const db::Row& device)
      : session_(session),
        org_(device.text("org_id")),
        branch_(device.text("branch_id")),
        now_ms_(core::wall_ms()) {}

  void prefetch(const std::vector<Incoming>& changes) {
    for (const Incoming& in : changes) {
      if (in.table && has_id(in)) stored_.want(*in.table, in.id_sent.get<std::string>());
    }
    stored_.load(session_);
  }

  // Applies `in` or says why not.
  std::optional<Refusal> take(Incoming& in) {
    if (!in.table || !in.row->is_object() || !has_id(in)) return Refusal{"invalid", "biçim"};
    in.decoded = decode_row(*in.table, *in.row);
    if (!in.decoded.problem.empty()) return Refusal{"invalid", in.decoded.problem};
    const db::Table& table = *in.table;
    SyncFields& fields = in.decoded.fields;
    db::RowPtr& stored = stored_.at(table, in.id_sent.get<std::string>());
    if (auto refusal = ownership_refusal(table, fields, stored.get())) return refusal;
    const json& hlc = in.row->value("hlc", json());
    if (!core::hlc::valid(hlc)) return Refusal{"bad_hlc", ""};
    if (core::hlc::parse(hlc.get<std::string>()).ms > now_ms_ + core::hlc::MAX_SKEW_MS) {
      return Refusal{"clock_skew", ""};
    }
    bool adjusted = false;
    if (table.name() == "users") {
      if (text_of(fields, "role") == "superadmin") return Refusal{"read_only", "superadmin"};
      const SyncFields sent = fields;
      if (!adjust_user(session_, org_, fields, stored.get(), user_emails_)) {
        return Refusal{"read_only", "yeni sahip"};
      }
      adjusted = changed_on_the_way(sent, fields);
    }
    if (stored && stored->text("org_id") != org_) return Refusal{"foreign_ref", "kayıtlı satır"};
    if (auto refusal = stored_branch_refusal(table, fields, stored.get())) return refusal;
    if (!stored) {
      const std::string missing = missing_required(table, fields);
      if (!missing.empty()) return Refusal{"invalid", "zorunlu sütun yok: " + missing};
    }
    const Applied applied = apply_row(session_, table, fields, stored);
    core::hlc::clock().receive(hlc.get<std::string>());
    if (applied == Applied::stale) return Refusal{"stale", ""};
    // The device keeps its own copy against one with the same clock value: the copy the cloud
    // changed on the way in must carry a newer one to reach it.
    if (adjusted) stored->set("hlc", core::hlc::clock().tick());
    return std::nullopt;
  }

 private:
  std::optional<Refusal> ownership_refusal(const db::Table& table, const SyncFields& fields,
                                           const db::Row* stored) const {
    if (text_of(fields, "org_id") != org_) return Refusal{"foreign_ref", "firma"};
    if (table.name() == "branches") {
      if (text_of(fields, "id") != branch_) return Refusal{"foreign_ref", "şube"};
      return std::nullopt;
    }
    if (db::models::is_org_wide(table.name())) return std::nullopt;
    const std::string incoming = text_of(fields, "branch_id");
    if (incoming == branch_) return std::nullopt;
    if (settled_across_branches(table.name()) && stored && stored->text("org_id") == org_ &&
        stored->text("branch_id") == incoming) {
      return std::nullopt;
    }
    return Refusal{"foreign_ref", "şube"};
  }

  // A stored row stays in its branch, and only its own branch's devices change it.
  std::optional<Refusal> stored_branch_refusal(const db::Table& table, const SyncFields& fields,
                                               const db::Row* stored) const {
    if (!stored || db::models::is_org_wide(table.name())) return std::nullopt;
    const std::string was = stored->text("branch_id");
    const bool kept = was == text_of(fields, "branch_id");
    if (kept && (was == branch_ || settled_across_branches(table.name()))) return std::nullopt;
    return Refusal{"foreign_ref", "kayıtlı satırın şubesi"};
  }

  db::Session& session_;
  const std::string org_;
  const std::string branch_;
  const std::int64_t now_ms_;
  StoredRows stored_;
  std::set<std::string, std::less<>> user_emails_;  // e-mails given to new users of this push
};

std::string log_text(const json& value) {
  return value.is_string() ? core::first_chars(value.get_ref<const std::string&>(), 64)
                           : value.dump();
}

}  // namespace

json server_push(db::Session& session, const db::Row& device, const json& changes) {
  std::vector<Incoming> incoming;
  if (changes.is_array()) {
    const std::size_t n = std::min(changes.size(), PUSH_MAX);
    incoming.reserve(n);
    for (std::size_t i = 0; i < n; ++i) incoming.push_back(read_change(changes[i]));
  }
  db::lock_org(session, device.text("org_id"));
  json accepted = 0;
  json rejected = json::array();
  {
    db::ScopedFlag applying(session, "sync_apply");
    PushRun run(session, device);
    run.prefetch(incoming);
    std::int64_t applied = 0;
    const auto log = logger("market.sync");
    for (Incoming& in : incoming) {
      const std::optional<Refusal> refusal = run.take(in);
      if (!refusal) {
        ++applied;
        continue;
      }
      rejected.push_back(
          {{"table", in.table_sent}, {"id", in.id_sent}, {"reason", refusal->reason}});
      log->warn("Gönderilen satır reddedildi: cihaz {} tablo {} id {}: {}{}{}", device.id(),
                log_text(in.table_sent), log_text(in.id_sent), refusal->reason,
                refusal->detail.empty() ? "" : " — ", refusal->detail);
    }
    session.commit();
    accepted = applied;
  }
  return {{"accepted", accepted},
          {"rejected", std::move(rejected)},
          {"server_hlc", core::hlc::clock().tick()}};
}

}  // namespace market::services
