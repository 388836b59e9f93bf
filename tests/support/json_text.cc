/*
 * Answers whether a text parses as one JSON text, through nlohmann::json::accept.
 */
#include "support/json_text.h"

#include <nlohmann/json.hpp>

namespace zentak_test {

bool is_json_text(std::string_view text) { return nlohmann::json::accept(text); }

}  // namespace zentak_test
