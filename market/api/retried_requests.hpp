#pragma once

#include <chrono>

#include "market/http/router.hpp"

// A cashier who presses Enter again after a lost connection must get the same receipt, never
// a second sale. Requests that create a document or move money may therefore carry an
// `Idempotency-Key` header (1 to 255 visible ASCII characters).
namespace market::api {

// How long a key is remembered, and how long a repeat waits for the first request's reply
// once the first has committed its work.
inline constexpr std::chrono::hours KEY_LIFETIME{24};
inline constexpr std::chrono::seconds REPLY_WAIT{10};

// Wraps the handler of a writing route whose guard leaves a signed-in user in the request
// scope (see guards.hpp). Without the header the handler runs as it is. With it, the first
// request of a user with that key claims the key in the request's own transaction, so the
// claim is committed with the handler's work or vanishes with its refusal, and the reply is
// stored after the work; the key's row also holds the digest of method, path and body.
// A repeat of the same key by the same user within KEY_LIFETIME:
// - while the first is still working, waits for it (the database's write lock, or the row's
//   lock on PostgreSQL), then answers as below;
// - with the same method, path and body, answers the first reply, status and body, without
//   running the handler;
// - with anything else, is refused 409 "Bu işlem anahtarı başka bir istekte kullanıldı";
// - when the first committed its work but its reply is not there within REPLY_WAIT (its
//   process ended in between), is refused 409 "Bu istek zaten işlendi; sonucunu belgelerden
//   kontrol edin".
// When the reply cannot be stored after the work (the disk is full), the request still gets
// its reply, and a repeat is answered as when the first request's process ended in between.
// A malformed key is refused 400 "İşlem anahtarı en çok 255 görünür ASCII karakter olabilir".
// Keys older than KEY_LIFETIME are removed as new ones are claimed.
http::Handler once_per_key(http::Handler handler);

}  // namespace market::api
