#pragma once

#include <cstddef>
#include <optional>

#include <httplib.h>

#include "market/http/reply.hpp"

namespace market::app {

// The checks that a request's head alone decides, made before its body is read and before any
// route or guard runs. Pure; safe from any thread.

// The refusal of a request whose path (and so its path parameters), a query parameter's name
// or value, or a header's name or value is not valid UTF-8: 400 with a Turkish text that
// names the place (a header by its name), never quoting the bytes. std::nullopt when all of it
// is valid.
std::optional<http::Reply> refuse_text_not_utf8(const httplib::Request& request);

// The refusal of a multipart form body, 422 as for any body that is not JSON: the API reads
// JSON objects and files sent as they are, and the framework would read a form's parts without
// bound. std::nullopt for any other request.
std::optional<http::Reply> refuse_form_body(const httplib::Request& request);

// The body length the head declares in Content-Length, read as the framework reads it; 0 when
// none is declared.
std::size_t declared_body_length(const httplib::Request& request);

}  // namespace market::app
