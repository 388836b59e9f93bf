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

// Hands every event of the JSON library's reader on to `Next`, counting the
// nesting on the way, and stops the reading at the first level beyond the
// limit, before anything deeper is read.
template <class Next>
class NestingLimit {
 public:
  NestingLimit(int limit, Next& next) : limit_(limit), next_(next) {}

  bool null() { return next_.null(); }
  bool boolean(bool value) { return next_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return next_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return next_.number_unsigned(value); }
  bool number_float(json::number_float_t value, json::string_t const& text) {
    return next_.number_float(value, text);
  }
  bool string(json::string_t& value) { return next_.string(value); }
  bool binary(json::binary_t& value) { return next_.binary(value); }
  bool key(json::string_t& value) { return next_.key(value); }
  bool start_object(std::size_t size) { return enter() && next_.start_object(size); }
  bool start_array(std::size_t size) { return enter() && next_.start_array(size); }
  bool end_object() {
    --depth_;
    return next_.end_object();
  }
  bool end_array() {
    --depth_;
    return next_.end_array();
  }
  // A template like the tree builder's own, which throws the error as the
  // type the reader reported (a parse_error), not as its base.
  template <class Error>
  bool parse_error(std::size_t position, std::string const& token, Error const& error) {
    return next_.parse_error(position, token, error);
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    too_deep_ = ++depth_ > limit_;
    return !too_deep_;
  }

  int const limit_;
  Next& next_;
  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

bool json_nested_deeper(std::string_view text, int limit) {
  nlohmann::detail::json_sax_acceptor<json> reads_all;
  NestingLimit<decltype(reads_all)> check(limit, reads_all);
  json::sax_parse(text.begin(), text.end(), &check, json::input_format_t::json, false);
  return check.too_deep();
}

bool json_parse_within_nesting(std::string_view text, int limit, json& result) {
  // json::parse's own tree builder, reporting errors by throwing as there.
  nlohmann::detail::json_sax_dom_parser<json> build(result);
  NestingLimit<decltype(build)> check(limit, build);
  json::sax_parse(text.begin(), text.end(), &check);
  if (!check.too_deep()) return true;
  result = nullptr;
  return false;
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
