#pragma once

#include <string>
#include <string_view>

namespace market::services {

// A new password chosen without being signed in: at least 8 characters, not only digits and
// not only letters. Throws core::HttpError 400 "Yeni şifre en az 8 karakter olmalı, harf ve
// rakam içermeli" otherwise.
void check_new_password(std::string_view password);

// True when `text` is one or more decimal digits "0"-"9".
bool only_decimal_digits(std::string_view text);

}  // namespace market::services
