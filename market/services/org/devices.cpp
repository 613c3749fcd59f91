/*
 * Pairs shop computers with an organisation. new_pair_code stores a device row holding only the
 * SHA-256 hash of a short code and returns the readable code; issue_pair_code wraps it with the
 * permission, cloud and branch checks. pair_device later hashes what the caller typed, finds the
 * waiting row by that hash and swaps the code for a token in one conditional UPDATE. Failed
 * attempts are counted in a process-wide table guarded by a mutex, consulted before the database
 * is touched.
 */
#include "market/services/org/devices.hpp"

#include <map>
#include <mutex>

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/random.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/sql.hpp"
#include "market/services/master/branch_limit.hpp"

namespace market::services {
namespace {

using nlohmann::json;

constexpr std::string_view ALPHA = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t CODE_LENGTH = 8;
constexpr int FAILURE_LIMIT = 10;
constexpr std::size_t FAILING_ADDRESSES_BOUND = 20'000;
constexpr const char* BAD_CODE = "Kod geçersiz veya süresi dolmuş";

// Failed pairings per caller address, for the life of the process.
class PairFailures {
 public:
  // The limit is tested before the table is emptied, so a request from a blocked address is
  // refused without resetting the counts. With a limit of 10, the tenth failure is still answered
  // as a bad code and the next attempt gets 429.
  void check(const std::string& address) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = counts_.find(address);
    if (it != counts_.end() && it->second >= FAILURE_LIMIT) {
      throw core::HttpError(429, "Çok fazla hatalı deneme");
    }
    if (counts_.size() > FAILING_ADDRESSES_BOUND) counts_.clear();
  }
  void fail(const std::string& address) {
    std::lock_guard<std::mutex> hold(lock_);
    // A new address starts at 0 through operator[], so its first failure stores 1.
    ++counts_[address];
  }

 private:
  std::mutex lock_;
  std::map<std::string, int> counts_;
};

PairFailures& pair_failures() {
  // A function-local static is built once even when several threads arrive together, so all
  // requests share one table.
  static PairFailures failures;
  return failures;
}

// Each character drawn uniformly: 32 letters divide 256, so a byte's low five bits do.
std::string new_code() {
  const std::string bytes = core::random_bytes(CODE_LENGTH);
  std::string code;
  for (unsigned char b : bytes) code += ALPHA[b % ALPHA.size()];
  return code;
}

// Must yield the exact text that new_code produced, because only hashes are compared: "abcd-efgh"
// becomes "ABCDEFGH". Other characters are kept, so they change the hash and the lookup misses.
std::string normalised_code(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == '-' || c == ' ') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

std::string name_of(db::Session& session, const db::Table& table, const std::string& id) {
  db::RowPtr row = session.get(table, id);
  // A missing row gives an empty name instead of failing the pairing reply.
  return row ? row->text("name") : "";
}

}  // namespace

std::string pair_time_text(std::int64_t minutes) {
  const std::string iso = core::iso_utc(core::wall_ms() + minutes * 60'000);
  // Replaces the trailing zone letter with three zeros and a numeric offset, turning milliseconds
  // into six fractional digits: ".123Z" becomes ".123000+00:00". Expiries are compared as text, so
  // both sides have to come from this function.
  return iso.substr(0, iso.size() - 1) + "000+00:00";
}

json new_pair_code(db::Session& session, const std::string& org_id, const std::string& branch_id,
                   const std::string& name, std::int64_t minutes) {
  const std::string code = new_code();
  db::RowPtr device = db::Row::create(db::models::devices());
  device->set("org_id", org_id);
  device->set("branch_id", branch_id);
  device->set("name", name);
  // The readable code leaves only through the return value; the row cannot give it back.
  device->set("pair_code_hash", core::sha256(code));
  device->set("pair_expires", pair_time_text(minutes));
  device->set("hlc_node", "h" + core::random_hex(4).substr(0, 7));
  session.add(device);
  session.commit();
  return {{"device_id", device->id()},
          {"code", code.substr(0, 4) + "-" + code.substr(4)},
          {"expires", device->text("pair_expires")},
          {"minutes", minutes}};
}

json issue_pair_code(Ctx& ctx, const std::string& branch_id, const std::string& name) {
  ctx.need("device.manage");
  if (!settings().is_cloud()) throw core::BizError("Eşleştirme kodu bulut panelinden alınır");
  // An empty argument falls back to the context's branch; if that is unset too, the lookup below
  // runs with an empty id.
  const std::string wanted = branch_id.empty() ? ctx.branch_id.value_or("") : branch_id;
  const db::RowPtr branch = ctx.get(db::models::branches(), wanted, "Şube");
  check_branch_limit(ctx, *branch);
  return new_pair_code(ctx.db, ctx.org_id, branch->id(),
                       name.empty() ? "Dükkan bilgisayarı" : name);
}

json revoke_device(Ctx& ctx, const std::string& device_id) {
  ctx.need("device.manage");
  db::RowPtr device = ctx.db.get(db::models::devices(), device_id);
  // An unknown device and another organisation's device give the same 404, so the reply does not
  // reveal that a foreign id exists.
  if (!device || device->text("org_id") != ctx.org_id) throw core::HttpError(404);
  check_branch_limit(ctx, *device);
  // pair_device filters on this flag in both its lookup and its UPDATE, so a code still waiting on
  // the row stops working as well.
  device->set("revoked", true);
  ctx.db.commit();
  return {{"ok", true}};
}

json pair_device(db::Session& session, const std::string& code, const std::string& app_version,
                 const std::string& address) {
  PairFailures& failures = pair_failures();
  failures.check(address);
  const std::string hash = core::sha256(normalised_code(code));
  db::RowPtr device = session.query(db::models::devices())
                          .where("pair_code_hash", hash)
                          .where("revoked", false)
                          .first();
  // The expiry test is strict, so a code is still accepted at the exact instant it expires.
  // Unknown, revoked and expired codes share one message and each costs the address one failure.
  if (!device || device->is_null("pair_expires") ||
      device->text("pair_expires") < pair_time_text()) {
    failures.fail(address);
    throw core::BizError(BAD_CODE);
  }
  const std::string token = core::new_token();
  const db::Table& devices = db::models::devices();
  // The WHERE clause repeats the hash and the revoked flag because the row may have changed since
  // it was read. Clearing the hash in the same statement makes the second of two racing requests
  // match no row.
  const std::string sql =
      "UPDATE " + db::quote_ident(devices.name()) + " SET " + db::quote_ident("pair_code_hash") +
      " = NULL, " + db::quote_ident("token_hash") + " = ?, " + db::quote_ident("app_version") +
      " = ?, " + db::quote_ident("last_seen") + " = ? WHERE " + db::quote_ident("id") +
      " = ? AND " + db::quote_ident("pair_code_hash") + " = ? AND " + db::quote_ident("revoked") +
      " = ?";
  const db::ResultSet claimed = session.execute(
      sql,
      {db::Value(core::sha256(token)), db::Value(core::first_chars(app_version, 20)),
       db::Value(core::now_iso()), db::Value(device->id()), db::Value(hash), db::Value(false)});
  // No changed row means another request claimed the code or the device was revoked after the
  // lookup; the transaction is dropped and the attempt counts as a failure.
  if (claimed.changed != 1) {
    session.rollback();
    failures.fail(address);
    throw core::BizError(BAD_CODE);
  }
  // The token is returned only after its hash is committed, so a caller does not receive a token
  // the database failed to keep.
  session.commit();
  return {{"device_id", device->id()},
          {"token", token},
          {"org_id", device->text("org_id")},
          {"branch_id", device->text("branch_id")},
          {"hlc_node", device->text("hlc_node")},
          {"org_name", name_of(session, db::models::organizations(), device->text("org_id"))},
          {"branch_name", name_of(session, db::models::branches(), device->text("branch_id"))}};
}

}  // namespace market::services
