#pragma once

#include <httplib.h>

#include "market/app/app.hpp"

namespace market::app {

// Puts `app` between the framework and every request body. Each request's head passes
// App::refuse_head before anything of its body is read (and before "100 Continue" is sent);
// a body is read only up to its route's limit, whether its length was declared or it comes
// in chunks, and the request is then answered by App::serve. A refusal given before the whole
// body was read closes the connection after the reply: the unread rest must never be taken
// for a next request. Registers the framework's handlers for the methods that carry bodies
// (POST, PUT, PATCH, DELETE); call once, before serving, after every route was added.
// `app` must outlive `server`.
void install_body_gate(httplib::Server& server, const App& app);

}  // namespace market::app
