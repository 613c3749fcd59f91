/*
 * Keeps the latest sync status, the last success and error, the pending count and a short list of
 * refused rows behind one mutex. Each change of state overwrites only the fields it concerns, so
 * older facts stay readable beside the new status; reset is the one that clears them all.
 */
#include "market/services/sync/sync_state.hpp"

#include "market/core/text/utf8.hpp"

namespace market::services {

// Only the status word changes; the last success, the error and the refused rows stay on show.
void SyncState::set_off() {
  std::lock_guard guard(lock_);
  status_ = "kapali";
}

void SyncState::reset() {
  std::lock_guard guard(lock_);
  status_ = "kapali";
  last_ok_.reset();
  last_error_.clear();
  pending_ = 0;
  refused_.clear();
}

void SyncState::set_syncing() {
  std::lock_guard guard(lock_);
  status_ = "senkronize ediliyor";
}

void SyncState::set_online(const std::string& now_iso) {
  std::lock_guard guard(lock_);
  status_ = "cevrimici";
  last_ok_ = now_iso;
  last_error_.clear();
}

// `last_ok_` is left alone, so a reader can still see when sync last worked.
void SyncState::set_failed(const std::string& error) {
  std::lock_guard guard(lock_);
  status_ = "cevrimdisi";
  // Cutting by characters keeps a multi-byte letter from being split, which would make the text
  // invalid UTF-8 for the JSON.
  last_error_ = core::first_chars(error, ERROR_CHARS);
}

void SyncState::set_pending(std::int64_t rows) {
  std::lock_guard guard(lock_);
  pending_ = rows;
}

void SyncState::add_refused(const std::string& table, const std::string& id,
                            const std::string& reason) {
  std::lock_guard guard(lock_);
  refused_.push_back({table, id, reason});
  // Rows arrive one at a time, so dropping one is enough: the 51st pushes out the oldest.
  if (refused_.size() > REFUSED_KEPT) refused_.pop_front();
}

std::string SyncState::status() const {
  std::lock_guard guard(lock_);
  return status_;
}

nlohmann::json SyncState::to_json() const {
  // Held for the whole build, so the fields belong to one moment. The mutex is not recursive:
  // calling status() from here would lock it twice.
  std::lock_guard guard(lock_);
  nlohmann::json refused = nlohmann::json::array();
  for (const Refused& r : refused_) {
    refused.push_back({{"table", r.table}, {"id", r.id}, {"reason", r.reason}});
  }
  return {{"status", status_},
          {"last_ok", last_ok_ ? nlohmann::json(*last_ok_) : nlohmann::json()},
          {"last_error", last_error_},
          {"pending", pending_},
          {"refused", std::move(refused)}};
}

}  // namespace market::services
