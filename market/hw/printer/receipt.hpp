#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace market::hw {

// The complete ESC/POS byte stream of one information receipt, in code page 857.
//
// `doc` is a document's full record (`doc_full`: its columns, `lines` in their order, each
// with `name`, `qty`, `unit`, `price`, `total`, `lot`, `skt` and `codes`, `payments` and, for
// a party, `party_balance`); `branch` is the branch row (`name`, `address`, `phone`,
// `bayi_izin_no`, `receipt_footer`). Absent or null fields count as empty or 0. `width` is the
// characters per line (see `receipt_width`: 0 or below is 48, at most 200). With
// `open_drawer` the drawer pulse follows the printer set-up, before anything is printed.
//
// Every text is printed through `to_cp857`, so no control character but line feed reaches
// the printer from the data; amounts end in "TL"; two-column rows never exceed their width.
// The buyer's identity number appears only as its first three characters, five "*" and its
// last three. Every scanned code of a line is drawn as a DataMatrix image. Throws what the
// DataMatrix encoder throws for a code it cannot draw. Pure; safe from any thread.
std::string build_receipt(const nlohmann::json& doc, const nlohmann::json& branch,
                          std::int64_t width = 48, bool open_drawer = false);

}  // namespace market::hw
