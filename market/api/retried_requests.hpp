#pragma once

#include <chrono>

#include "market/http/router.hpp"

// A cashier who presses Enter again after a lost connection must get the same receipt, never
// a second sale. Requests that create a document or move money may therefore carry an
// `Idempotency-Key` header (1 to 255 visible ASCII characters).
namespace market::api {

// How long a key is remembered.
inline constexpr std::chrono::hours KEY_LIFETIME{24};

// Wraps the handler of a writing route whose guard leaves a signed-in user in the request
// scope (see guards.hpp). Without the header the handler runs as it is. With it, the first
// request of a user with that key claims the key in the request's own transaction, so the
// claim is committed with the handler's work or vanishes with its refusal, and the reply is
// stored in that same transaction (the handler's own commit is held until then); the key's
// row also holds the digest of method, path and body. The write hooks run again once all of
// it has committed.
// A repeat of the same key by the same user within KEY_LIFETIME:
// - while the first is still working, waits for it (the database's write lock, or the row's
//   lock on PostgreSQL), then answers as below;
// - with the same method, path and body, answers the first reply, status and body, without
//   running the handler;
// - with anything else, is refused 409 "Bu işlem anahtarı başka bir istekte kullanıldı";
// - should a claim ever stand without its reply, is refused 409 "Bu istek zaten işlendi;
//   sonucunu belgelerden kontrol edin".
// When the one commit fails (a full disk, a lost database) nothing of the request is stored.
// A malformed key is refused 400 "İşlem anahtarı en çok 255 görünür ASCII karakter olabilir".
// Keys older than KEY_LIFETIME are removed as new ones are claimed.
http::Handler once_per_key(http::Handler handler);

}  // namespace market::api
