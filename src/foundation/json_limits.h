// What JSON from clients and files must keep to before the library builds on
// it. The JSON library parses without recursion, but its writer, copies and
// comparisons recurse once per level of nesting, and so do the readers that
// walk nested values: a limit on the nesting keeps hostile input from
// exhausting the stack. Its conversion of a number to a narrower integer
// type keeps the low bits, and of a floating-point number beyond the type's
// range is undefined: a reader takes integers through json_integer<T>.

#ifndef ZENTAK_FOUNDATION_JSON_LIMITS_H_
#define ZENTAK_FOUNDATION_JSON_LIMITS_H_

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qor {

// True when the first JSON value of `text` nests arrays and objects more
// than `limit` levels deep (a top-level array is one level). Reads without
// recursion and builds nothing; stops at the first level beyond the limit,
// so text that breaks off after it counts too. Text that is otherwise not
// JSON gives false: its parser reports it. Whatever follows the first value
// is not read.
bool json_nested_deeper(std::string_view text, int limit);

// Parses `text` into `result` as json::parse(text) does, counting the
// nesting in the same pass: the whole text must be one value, and a syntax
// error throws the JSON library's parse_error with json::parse's message.
// Returns false, `result` null, at the first level beyond `limit` (a
// top-level array is one level), before anything deeper is read: a syntax
// error before that point is thrown, one after it is not reached.
bool json_parse_within_nesting(std::string_view text, int limit, nlohmann::json& result);

// The integer that `value` holds as a T, one of std::int32_t,
// std::uint32_t and std::uint64_t: an integer as it is, a floating-point
// number truncated toward zero, a boolean as 0 or 1. A number outside the
// range of T (infinities and NaN among them) throws std::out_of_range
// "number out of range: " followed by the number as JSON writes it
// ("number out of range: 4294967296", "... 1e+100"); any other type throws
// the JSON library's type error "type must be number, but is " followed by
// the type's name.
template <class T>
T json_integer(nlohmann::json const& value);

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_JSON_LIMITS_H_
