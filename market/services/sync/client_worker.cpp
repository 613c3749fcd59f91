/*
 * Keeps a shop computer paired with its cloud and in step with it. Pairing asks the cloud first,
 * then stores the reply and resets both cursors under the run lock, and finally wakes the worker.
 * The worker calls `round`, which goes through `sync_once` to one cycle and returns how long to
 * wait. The pairing lives in the database and is read anew for each round, so a change takes
 * effect without a restart.
 */
#include "market/services/sync/client_worker.hpp"

#include <algorithm>
#include <cctype>

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/core/time/hlc.hpp"
#include "market/core/version.hpp"
#include "market/db/kv.hpp"
#include "market/db/session.hpp"
#include "market/log.hpp"
#include "market/services/sync/cloud_address.hpp"
#include "market/services/sync/cloud_link.hpp"
#include "market/services/sync/cursors.hpp"
#include "market/services/sync/remap.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Upper-cases the code and trims blanks at both ends, so " ab12 " is sent as "AB12"; blanks inside
// stay. The cast to unsigned char is needed because `toupper` is undefined for negative values.
std::string normalised_code(const std::string& code) {
  std::string out;
  for (const char c : code) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!out.empty() && blank(out.back())) out.pop_back();
  out.erase(out.begin(), std::find_if_not(out.begin(), out.end(), blank));
  return out;
}

// A missing field and one that is not text both give "", which callers treat as absent.
std::string text_field(const json& reply, const char* key) {
  const auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? it->get<std::string>() : "";
}

// The pairing reply, or the cloud's refusal as the user sees it.
json ask_cloud_to_pair(const std::string& address, const std::string& code) {
  // The token is empty because the cloud issues one only in its reply to this call.
  const CloudLink cloud(address, "");
  net::HttpResponse reply;
  try {
    reply = cloud.exchange(
        "POST", "/api/devices/pair",
        json{{"code", normalised_code(code)}, {"app_version", std::string(core::VERSION)}}.dump());
  } catch (const SyncFailure& e) {
    throw core::BizError(std::string("Eşleştirme başarısız: ") + e.what());
  }
  if (reply.status != 200) {
    throw core::BizError("Eşleştirme başarısız: " + cloud_reply_message(reply.body));
  }
  // Parsing without exceptions turns a broken body into a value that is no object, which the loop
  // below refuses like a missing field.
  json parsed = json::parse(reply.body, nullptr, false);
  for (const char* key : {"token", "device_id", "org_id", "branch_id", "hlc_node"}) {
    if (!parsed.is_object() || text_field(parsed, key).empty()) {
      throw core::BizError("Eşleştirme başarısız: bulut yanıtı eksik");
    }
  }
  return parsed;
}

// The remapping, the new identity and the cursors are committed together, so a failure cannot
// leave rows of one organisation under the pairing of another.
void store_pairing(const std::string& address, const json& reply) {
  db::Session session = db::SessionLocal();
  session.begin_write();
  const std::string old_org = db::kv_get(session, "org_id");
  const std::string old_branch = db::kv_get(session, "branch_id");
  const std::string org = text_field(reply, "org_id");
  const std::string branch = text_field(reply, "branch_id");
  // An empty old organisation does not by itself call for a remap, but a differing branch does,
  // even an empty one: on a fresh database "" differs from the "b1" of the reply.
  if ((!old_org.empty() && old_org != org) || old_branch != branch) {
    remap_local_data(session, old_org, old_branch, org, branch);
  }
  db::kv_set(session, "cloud_url", address);
  db::kv_set(session, "device_token", text_field(reply, "token"));
  db::kv_set(session, "device_id", text_field(reply, "device_id"));
  db::kv_set(session, "hlc_node", text_field(reply, "hlc_node"));
  db::kv_set(session, "org_id", org);
  db::kv_set(session, "branch_id", branch);
  // From "0" the next cycle offers every local row with a positive `seq` and pulls from the
  // beginning, as the old positions say nothing about the new pairing.
  db::kv_set(session, PUSH_CURSOR_KEY, "0");
  db::kv_set(session, PULL_CURSOR_KEY, "0");
  session.commit();
}

}  // namespace

// `worker_` is the last member declared, so the state and locks its callback uses are built before
// it and destroyed after it.
SyncClient::SyncClient()
    : worker_(
          "sync", "market.sync", [this] { return round(); }, BACKOFF_FIRST) {}

SyncClient::Config SyncClient::config() const {
  db::Session session = db::SessionLocal();
  const std::map<std::string, std::string> found =
      db::kv_values(session, {"cloud_url", "device_token", "device_id"});
  // A stored value wins even when it is empty; the fallback serves only for a key that was not
  // found.
  const auto value = [&](const char* key, const std::string& fallback) {
    const auto it = found.find(key);
    return it == found.end() ? fallback : it->second;
  };
  return {value("cloud_url", settings().cloud_url), value("device_token", ""),
          value("device_id", "")};
}

bool SyncClient::paired() const {
  return !config().device_token.empty();
}

json SyncClient::pair(const std::string& address, const std::string& code) {
  if (!izinli_bulut(address)) {
    throw core::BizError("Sunucu adresi geçersiz: yalnızca Tavilor sunucusuna bağlanılabilir");
  }
  const std::string base = trim_cloud_address(address);
  // Asked before the run lock is taken, so a slow reply does not hold up a running cycle.
  json reply = ask_cloud_to_pair(base, code);
  {
    // Waits for a running cycle to end; otherwise that cycle could write its old cursor over the
    // "0" just stored.
    std::lock_guard running(run_lock_);
    store_pairing(base, reply);
    state_.reset();
    backoff_ = BACKOFF_FIRST;
  }
  core::hlc::clock().set_node(text_field(reply, "hlc_node"));
  start();
  kick();
  return reply;
}

// Organisation, branch and cursors stay stored, so a later pairing can still tell whether the
// local data has to move.
void SyncClient::unpair() {
  {
    db::Session session = db::SessionLocal();
    db::kv_set(session, "device_token", "");
    db::kv_set(session, "device_id", "");
    session.commit();
  }
  state_.set_off();
}

void SyncClient::start() {
  {
    std::lock_guard guard(hook_lock_);
    // Lets a committed write end the worker's wait; `hook_lock_` keeps `start` and `stop` from
    // changing `hook_` at the same time.
    hook_ = on_after_write([this] { kick(); });
  }
  worker_.start();
}

void SyncClient::stop() {
  {
    std::lock_guard guard(hook_lock_);
    // The hook is given up before the worker is stopped.
    hook_ = WriteHookRegistration();
  }
  worker_.stop();
}

void SyncClient::kick() {
  worker_.kick();
}

json SyncClient::sync_once() {
  // The configuration is read after this lock is taken, so a cycle that waited for a pairing uses
  // the new token. The mutex is not recursive: a caller must not hold it already.
  std::lock_guard running(run_lock_);
  const Config c = config();
  if (c.device_token.empty()) return {{"skipped", true}};
  const CycleCounts counts =
      run_cycle(db::database(), {trim_cloud_address(c.cloud_url), c.device_token}, state_);
  return {{"pushed", counts.pushed}, {"pulled", counts.pulled}};
}

std::chrono::milliseconds SyncClient::round() {
  std::chrono::milliseconds wait = UNPAIRED_POLL;
  if (!paired()) {
    state_.set_off();
  } else {
    try {
      sync_once();
      backoff_ = BACKOFF_FIRST;
      wait = IDLE;
    } catch (const std::exception& e) {
      // Needed besides the marking in `run_cycle`, because reading the configuration can fail
      // before that is reached.
      state_.set_failed(e.what());
      logger("market.sync")->warn("senkron hatası: {}", e.what());
      wait = backoff_.load();
      // Repeated failures wait 5, 10, 20, 40, 80 and then 120 seconds each time. The value is
      // atomic because `pair` resets it from another thread.
      backoff_ = std::min(wait * 2, BACKOFF_MOST);
    }
  }
  last_wait_ = wait;
  return wait;
}

// Built on the first call; the language guarantees that simultaneous first calls create only one
// instance.
SyncClient& sync_client() {
  static SyncClient instance;
  return instance;
}

}  // namespace market::services
