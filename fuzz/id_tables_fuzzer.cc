// Id tables: every input is read as each table type that a domain build
// stores, from exactly its bytes, as get_object hands a row's DATA over.
// Properties: the reporting reader and the strict one agree (the same parse
// error; the same table; a conversion error thrown by one is the other's
// report line, with the table kept), and a table that was read writes out
// and reads back as itself.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "afst/view_stream_buffer.h"
#include "format/id_tables.h"
#include "foundation/logging.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/log_capture.h"

namespace compiler = qor::compiler;
using nlohmann::json;

namespace {

bool same(compiler::IDCollection const& a, compiler::IDCollection const& b) {
  return a.ids == b.ids && a.text == b.text;
}

template <typename Table>
bool same(Table const& a, Table const& b) {
  return a == b;
}

// The compiler's log lines while `capture` lived, a line each.
std::string logged(zentak_test::LogCapture const& capture) {
  std::string text;
  for (auto const& line : capture.lines()) text += line.text + '\n';
  return text;
}

enum class Outcome { kTable, kParseError, kConversionError };

// `name` is the report's table name, null for a table read silently.
template <typename Table>
void read_as(std::string_view input, char const* name) {
  Table strict;
  Outcome strict_outcome = Outcome::kTable;
  std::string conversion_error;
  {
    qor::afst::serialization::ViewStreamBuffer buffer(input);
    std::istream in(&buffer);
    try {
      compiler::istream_strict(strict, in);
    } catch (json::parse_error const&) {
      strict_outcome = Outcome::kParseError;
    } catch (json::exception const& error) {
      strict_outcome = Outcome::kConversionError;
      conversion_error = error.what();
    }
  }
  zentak_fuzz::require(strict_outcome == Outcome::kTable || same(strict, Table()),
                       "a refused table is unchanged");

  Table reported;
  Outcome outcome = Outcome::kTable;
  std::string output;
  {
    zentak_test::LogCapture const captured(qor::wlog::kCompiler);
    qor::afst::serialization::ViewStreamBuffer buffer(input);
    std::istream in(&buffer);
    try {
      compiler::istream(reported, in);
    } catch (json::parse_error const&) {
      outcome = Outcome::kParseError;
    }
    output = logged(captured);
  }
  if (strict_outcome == Outcome::kParseError) {
    zentak_fuzz::require(outcome == Outcome::kParseError, "both readers refuse bad JSON");
    zentak_fuzz::require(output.empty(), "a parse error is not reported");
    return;
  }
  zentak_fuzz::require(outcome == Outcome::kTable, "only the parse error leaves the reader");
  zentak_fuzz::require(same(reported, strict), "both readers give one table");
  if (strict_outcome == Outcome::kConversionError) {
    std::string const line =
        name == nullptr ? "" : "Invalid json stream " + std::string(name) + conversion_error + "\n";
    zentak_fuzz::require(output == line, "a conversion error is reported as one line");
    return;
  }
  zentak_fuzz::require(output.empty(), "a table that converts is not reported");

  std::ostringstream written;
  compiler::ostream(strict, written);
  std::istringstream again(written.str());
  Table reread;
  compiler::istream_strict(reread, again);
  zentak_fuzz::require(same(reread, strict), "a table read back writes and reads as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view const input = zentak_fuzz::as_text(data, size);
  read_as<compiler::StringStringMap>(input, "StringStringMap");
  read_as<compiler::Id2Info>(input, nullptr);
  read_as<compiler::AttributeCollectionMap>(input, "AttributeCollectionMap");
  read_as<compiler::IDCollection>(input, "IDCollection");
  return 0;
}
