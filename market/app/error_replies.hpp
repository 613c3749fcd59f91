#pragma once

#include <string>

#include "market/core/errors.hpp"
#include "market/http/reply.hpp"

namespace market::app {

// The standard reason phrase of an HTTP status ("Not Found" for 404), or "Error".
std::string reason_phrase(int status);

// The error envelopes: {"detail", "code"} for a broken business rule, {"detail"} alone for a
// refusal (the reason phrase when it has no text), 422 {"detail": [problems]} for a request
// that does not read as declared.
http::Reply reply_for(const core::BizError& error);
http::Reply reply_for(const core::HttpError& error);
http::Reply reply_for(const core::ValidationError& error);

// 503 with DATABASE_UNREACHABLE_TEXT: the database server is away for now (stopped,
// restarting), which is no fault of the program, so it is neither a 500 nor a crash report.
http::Reply database_unreachable_reply();

// The fixed reply to an unexpected failure. It leaves outside the header layer, so it carries
// none of its headers.
http::Reply unexpected_failure_reply();

// A write refused for lack of disk space: 507 Insufficient Storage, which says exactly that and,
// unlike 503, no passing overload that a retry a moment later would get past. Nothing of the
// request was stored; once space is freed the same request succeeds.
http::Reply disk_full_reply();

inline constexpr const char* DISK_FULL_TEXT = "Diskte yer kalmadı; kayıt yapılamadı";

inline constexpr const char* UNEXPECTED_FAILURE_TEXT =
    "Beklenmeyen bir hata oluştu. Tavilor'e otomatik bildirildi.";
inline constexpr const char* DATABASE_UNREACHABLE_TEXT =
    "Veritabanına şu an ulaşılamıyor; biraz sonra yeniden deneyin";

}  // namespace market::app
