#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct CheckActionRequest {
  std::string action;                     // tahsil, ciro, karsiliksiz, odendi, iade
  std::optional<std::string> account_id;  // for tahsil and odendi
  std::optional<std::string> party_id;    // the endorsee, for ciro
};

// Moves the portfolio item `cid` on by one event, dated now, in one commit with the audit
// entry "{kind}_{action}":
//
//   action       allowed for                 writes                                   status
//   tahsil       received, portfoy           + amount into the account (cek_tahsil)   tahsil
//   ciro         received, portfoy           + amount on the endorsee's ledger        ciro
//   karsiliksiz  received, portfoy, tahsil   + amount on the giver's ledger; when     karsiliksiz
//                or ciro                     endorsed − amount on the endorsee's;
//                                            when cashed − amount out of the account
//                                            it was cashed into (cek_tahsil)
//   odendi       given, verildi              − amount out of the account (odeme)      odendi
//   iade         portfoy or verildi          + amount (received) or − amount (given)  iade
//                                            on the party's ledger
//
// A received item that bounces or is handed back owes again what it paid: its amount of the
// party's instalments is opened again, latest due first (`reopen_installments`). The
// account of `tahsil` and `odendi` must be of the request's branch (`branch_account`).
//
// The item's status is read under the write transaction and the organisation's lock, so two
// events on one item at once are decided one after the other and the second sees the
// first's status.
//
// Refusals store nothing (core::BizError): the "check.manage" permission error (403);
// "Çek/senet bulunamadı" (404); "Bu çek/senet için bu işlem yapılamaz" for an action that is
// unknown or does not fit the item's direction and status; what `branch_account` refuses
// ("Hesap ..."); "Ciro edilecek cari bulunamadı" (404); for the bounce of an item cashed into
// an account the request's branch cannot see, "Bu çek/senet başka bir şubenin hesabına
// tahsil edildi; karşılıksız kaydını o şubeden yapın". Returns the item's columns.
nlohmann::json check_action(Ctx& ctx, const std::string& cid, const CheckActionRequest& request);

}  // namespace market::services
