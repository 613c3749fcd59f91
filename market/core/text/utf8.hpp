#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace market::core {

// Character-aware cuts of UTF-8 text. A "character" is one Unicode code point, encoded as a
// well-formed UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF). A byte that does not start a well-formed sequence counts as one character of its
// own, so the cuts stay bounded on any input and never split a well-formed sequence. None of
// these functions depends on the process locale; all are pure and safe from any thread.

// The number of characters in `text`.
std::size_t char_count(std::string_view text);

// The first `n` characters of `text` (all of it when it is shorter).
std::string first_chars(std::string_view text, std::size_t n);

// The last `n` characters of `text` (all of it when it is shorter).
std::string last_chars(std::string_view text, std::size_t n);

// `bytes` with every byte that is not part of a well-formed UTF-8 sequence dropped; the result
// is valid UTF-8.
std::string valid_utf8_only(std::string_view bytes);

// Whether every byte of `bytes` belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view bytes);

// Whether a log line may keep its line breaks (a failure's trace) or must stay one line (text
// quoted from a request).
enum class LineBreaks { keep, escape };

// `text` as it may stand in a log line: valid UTF-8 whose only control characters are tabs
// and (when `breaks` is keep) line feeds, so outside text can neither break the file's
// encoding nor forge lines or drive a terminal. A byte that is not part of a well-formed
// sequence, and any other C0 control or DEL, is written as \xNN (two lowercase hex digits), a
// C1 control as \u00NN. Text without such bytes comes back unchanged.
std::string escape_for_log(std::string_view text, LineBreaks breaks);

namespace utf8 {

// Text as Unicode code points. Every byte that does not start a well-formed sequence becomes
// one U+FFFD (so the count equals `char_count`), and whatever `encode` gives back is valid
// UTF-8 that can always be written into JSON.
std::u32string decode(std::string_view text);

// UTF-8 of `code_points`. Expects scalar values (as `decode` gives); anything else is
// written as U+FFFD.
std::string encode(std::u32string_view code_points);

// Unicode white space (the White_Space property), plus the information separators 1C–1F,
// which scanners send around codes.
bool is_space(char32_t c);

}  // namespace utf8
}  // namespace market::core
