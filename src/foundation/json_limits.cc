#include "foundation/json_limits.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace qor {
namespace {

using nlohmann::json;

// Counts the nesting while the JSON library reads a value, and stops it at
// the first level beyond the limit, before anything deeper is read.
class NestingCheck {
 public:
  explicit NestingCheck(int limit) : limit_(limit) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, json::string_t const&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool key(json::string_t&) { return true; }
  bool start_object(std::size_t) { return enter(); }
  bool start_array(std::size_t) { return enter(); }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) {
    return false;
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    too_deep_ = ++depth_ > limit_;
    return !too_deep_;
  }
  bool leave() {
    --depth_;
    return true;
  }

  int const limit_;
  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

bool json_nested_deeper(std::string_view text, int limit) {
  NestingCheck check(limit);
  json::sax_parse(text.begin(), text.end(), &check, json::input_format_t::json, false);
  return check.too_deep();
}

template <class T>
T json_integer(json const& value) {
  using Limits = std::numeric_limits<T>;
  constexpr auto highest = static_cast<std::uint64_t>(Limits::max());
  switch (value.type()) {
    case json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer: {
      std::int64_t const number = value.get<std::int64_t>();
      if (number < 0 ? Limits::is_signed && number >= static_cast<std::int64_t>(Limits::min())
                     : static_cast<std::uint64_t>(number) <= highest) {
        return static_cast<T>(number);
      }
      break;
    }
    case json::value_t::number_unsigned: {
      std::uint64_t const number = value.get<std::uint64_t>();
      if (number <= highest) return static_cast<T>(number);
      break;
    }
    case json::value_t::number_float: {
      // The lowest value and the one past the highest, a power of two, are
      // exact as doubles where the highest of 64 bits is not; NaN fails
      // both tests.
      double const whole = std::trunc(value.get<double>());
      double const past_highest = static_cast<double>(highest / 2 + 1) * 2;
      if (whole >= static_cast<double>(Limits::min()) && whole < past_highest) {
        return static_cast<T>(whole);
      }
      break;
    }
    default:
      return value.get<T>();  // the library's type error
  }
  throw std::out_of_range("number out of range: " + value.dump());
}

template std::int32_t json_integer<std::int32_t>(json const&);
template std::uint32_t json_integer<std::uint32_t>(json const&);
template std::uint64_t json_integer<std::uint64_t>(json const&);

}  // namespace qor
