// Byte-wise comparison, search and in-place editing of strings. None of these
// look at code points, so they accept any bytes.

#ifndef ZENTAK_FOUNDATION_STRING_UTILS_H_
#define ZENTAK_FOUNDATION_STRING_UTILS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {
namespace string {

// True when `text` begins (ends) with `affix`; an empty affix always matches.
bool starts_with(std::string const& text, std::string_view affix);
bool ends_with(std::string const& text, std::string_view affix);

// True when `a` and `b` have the same length and equal bytes once ASCII
// letters are lower-cased.
bool iequals(std::string const& a, std::string const& b);

// Index of the n-th `c` in `text`, where index 0 is never examined (the first
// search starts at index 1). The length of `text` when there are fewer than n;
// 0 when n is 0 or negative.
size_t findn(std::string const& text, char c, int n);

// `text` without its first and last byte when it is longer than one byte and
// starts with a quotation mark, whatever the last byte is; otherwise a copy.
std::string strip_quotes(std::string const& text);

// `text` without the bytes at either end that are a space or lie in 0x00 to
// 0x0D (tab, line feed, carriage return and the other control bytes there).
std::string trim_blanks(std::string_view text);

// Replaces every occurrence of `from` by `to`; the search goes on after each
// inserted `to`, so "aaa" with "a" -> "aa" gives six letters. An empty `from`
// leaves `text` unchanged.
void replace_all(std::string& text, std::string_view from, std::string_view to);

// Every run of two or more spaces becomes one space.
void clean_multi_spaces(std::string& text);

// Every " - " becomes " ". The search resumes at the replacement, so " - - "
// collapses to " ".
void clean_dashes(std::string& text);

// Removes every carriage return and line feed.
void cleanup_crlf(std::string& text);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_STRING_UTILS_H_
