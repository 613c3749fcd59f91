#pragma once

#include <string_view>

#include "market/services/common/context.hpp"

// The three documents without stock, ledger or cash effect of their own: quotes (`teklif`),
// customer orders (`siparis`) and supplier orders (`tsiparis`).
namespace market::services {

// True for `teklif`, `siparis` and `tsiparis`.
bool is_order_type(std::string_view doc_type);

// "Teklif", "Müşteri siparişi" or "Tedarikçi siparişi"; the type itself for any other.
std::string_view order_title(std::string_view doc_type);

// The permission that writing a document of `doc_type` needs: `purchase.make` for a supplier
// order, `sale.make` for the others.
std::string_view order_permission(std::string_view doc_type);

// Takes the write lock of the context's organisation for the rest of the transaction, so
// that what an order operation reads next cannot be changed by a sale, a purchase or another
// order operation until it commits: on SQLite the write transaction, on PostgreSQL also the
// organisation's lock, which document numbering takes as well. Call it before reading the
// document to be changed.
void lock_order_writes(Ctx& ctx);

}  // namespace market::services
