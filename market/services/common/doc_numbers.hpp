#pragma once

#include <string>
#include <string_view>

#include "market/services/common/context.hpp"

namespace market::services {

// The number prefix of a document type ("STF" for `satis`, "B" for a type without one).
std::string doc_prefix(std::string_view doc_type);

// The start of the `kv` keys of every document-number counter of `branch_id`; a counter's key
// goes on with its prefix, ":" and the day.
std::string doc_counter_prefix(std::string_view branch_id);

// The next number of `doc_type` for the context's branch today (Istanbul): prefix (with a
// leading W on the cloud), the day as DDMMYYYY, and a counter of at least five digits that
// restarts each day per branch and prefix. The counter is read and advanced in one statement
// inside the operation's transaction, so two concurrent operations never draw one number
// and a failed operation draws none. On the cloud it first takes the organisation's lock.
std::string next_doc_no(Ctx& ctx, std::string_view doc_type);

}  // namespace market::services
