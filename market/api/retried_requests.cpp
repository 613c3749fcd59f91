#include "market/api/retried_requests.hpp"

#include <optional>
#include <string>
#include <utility>

#include "market/api/guards.hpp"
#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/error.hpp"
#include "market/log.hpp"
#include "market/services/common/after_write.hpp"

namespace market::api {
namespace {

constexpr std::size_t MAX_KEY_LENGTH = 255;

bool is_valid_key(const std::string& key) {
  if (key.empty() || key.size() > MAX_KEY_LENGTH) return false;
  for (const char c : key) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

struct StoredRequest {
  std::string request_hash;
  std::optional<http::Reply> reply;  // none until the first request has answered
};

std::optional<StoredRequest> stored_request(db::Session& session, const std::string& id) {
  const db::ResultSet found = session.select(
      "SELECT request_hash, status, content_type, reply FROM idempotency_keys WHERE id=?", {id});
  session.rollback();  // ends the read, so a later poll sees later commits
  if (found.empty()) return std::nullopt;
  const std::vector<db::Value>& row = found.rows[0];
  StoredRequest stored{row[0].as_text(), std::nullopt};
  if (row[1].as_int() > 0) {
    stored.reply =
        http::Reply::text(row[3].as_text(), row[2].as_text(), static_cast<int>(row[1].as_int()));
  }
  return stored;
}

// Claims the key inside the session's write transaction; false when a committed claim is
// already there (a running claim is waited for by the database first).
bool claim(db::Session& session, const std::string& id, const std::string& request_hash) {
  session.begin_write();
  const auto now = core::wall_ms();
  const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(KEY_LIFETIME);
  session.execute("DELETE FROM idempotency_keys WHERE created_at < ?",
                  {core::iso_utc(now - lifetime.count())});
  const db::ResultSet inserted = session.execute(
      "INSERT INTO idempotency_keys (id, request_hash, status, content_type, reply, created_at) "
      "VALUES (?, ?, 0, '', '', ?) ON CONFLICT (id) DO NOTHING",
      {id, request_hash, core::iso_utc(now)});
  return inserted.changed == 1;
}

// The reply joins the handler's work in its one commit: when that fails (a full disk, a lost
// database) neither is stored and the request is refused as a whole.
void store_reply(db::Session& session, const std::string& id, const http::Reply& reply) {
  session.execute("UPDATE idempotency_keys SET status=?, content_type=?, reply=? WHERE id=?",
                  {reply.status, reply.content_type, reply.body, id});
  session.release_commit();
}

// The claim was there before this request's own: the first request has committed its work
// and reply together, or was refused and left nothing to find here.
http::Reply repeat_of(db::Session& session, const std::string& id,
                      const std::string& request_hash) {
  session.rollback();
  const std::optional<StoredRequest> stored = stored_request(session, id);
  if (stored && stored->request_hash != request_hash) {
    throw core::HttpError(409, "Bu işlem anahtarı başka bir istekte kullanıldı");
  }
  if (stored && stored->reply) return *stored->reply;
  throw core::HttpError(409, "Bu istek zaten işlendi; sonucunu belgelerden kontrol edin");
}

}  // namespace

http::Handler once_per_key(http::Handler handler) {
  return [handler = std::move(handler)](http::GuardedRequest& g) -> http::Reply {
    const std::string key = g.request.header("Idempotency-Key");
    if (key.empty()) return handler(g);
    if (!is_valid_key(key)) {
      throw core::HttpError(400, "İşlem anahtarı en çok 255 görünür ASCII karakter olabilir");
    }
    RequestScope& request_scope = scope(g);
    if (!request_scope.user) throw std::logic_error("once_per_key needs a signed-in user");
    const std::string id = core::sha256(request_scope.user->id() + '\n' + key);
    const std::string request_hash = core::sha256(g.request.method() + '\n' + g.request.path() +
                                                  '\n' + std::string(g.request.body_text()));
    db::Session& session = request_scope.session;
    if (!claim(session, id, request_hash)) return repeat_of(session, id, request_hash);
    // The work, the claim and the reply commit together: a process ending in between loses
    // all three, never the reply alone.
    session.hold_commit();
    http::Reply reply = handler(g);
    store_reply(session, id, reply);
    // The handler told the hooks of its work before it was committed.
    services::after_write();
    return reply;
  };
}

}  // namespace market::api
