#pragma once

#include <string_view>

#include "market/db/session.hpp"

namespace market::services {

// Moves the data of a shop computer that was set up on its own (or belonged to another
// organisation or branch) to the identities the cloud gave it at pairing, in `session`'s
// write transaction (not committed):
//  - the `branches` row `old_branch` is marked deleted and keeps its old organisation, so
//    the cloud refuses it when it is pushed;
//  - every other synchronised row of `old_org` gets `new_org`, and, when `old_branch` is not
//    empty, every row of `old_branch` gets `new_branch` (organisation-wide rows keep their
//    empty branch);
//  - the document-number counters of `old_branch` become those of `new_branch` (the larger
//    count wins where both have one), so today's numbers go on instead of starting again.
// The updates bypass stamping: no `hlc`, `seq` or `updated_at` changes, so the rows keep
// their clock values when they are pushed after pairing.
void remap_local_data(db::Session& session, std::string_view old_org, std::string_view old_branch,
                      std::string_view new_org, std::string_view new_branch);

}  // namespace market::services
