#include "foundation/json_limits.h"

#include <cmath>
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

std::int64_t json_integer(json const& value, std::int64_t low, std::int64_t high) {
  switch (value.type()) {
    case json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer: {
      std::int64_t const number = value.get<std::int64_t>();
      if (number >= low && number <= high) return number;
      break;
    }
    case json::value_t::number_unsigned: {
      std::uint64_t const number = value.get<std::uint64_t>();
      if (high >= 0 && number <= static_cast<std::uint64_t>(high) &&
          static_cast<std::int64_t>(number) >= low) {
        return static_cast<std::int64_t>(number);
      }
      break;
    }
    case json::value_t::number_float: {
      // Bounds of 32 bits are exact as doubles; NaN fails both tests.
      double const whole = std::trunc(value.get<double>());
      if (whole >= static_cast<double>(low) && whole <= static_cast<double>(high)) {
        return static_cast<std::int64_t>(whole);
      }
      break;
    }
    default:
      return value.get<std::int64_t>();  // the library's type error
  }
  throw std::out_of_range("number out of range: " + value.dump());
}

}  // namespace qor
