/*
 * Reads pattern files line by line, keeps each trimmed line that is not a comment, and joins them
 * all with "|" into one alternation. It then compiles the result once, only so that an invalid
 * alternation is rejected with a message naming the files. The single-file form adds the ".user"
 * companion when it exists, so the user's patterns come after the resource file's.
 */
#include "language/abbreviation_expression.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/regex.h"

namespace qor {
namespace core {
namespace {

bool is_blank(char c) {
  auto const byte = static_cast<unsigned char>(c);
  // The range 0x00-0x0D covers tab, newline, carriage return and the other control bytes below
  // them; a byte of a UTF-8 sequence (0x80 and up) is never blank.
  return byte <= 0x0D || byte == 0x20;
}

std::string_view trim(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

bool exists(std::string const& path) {
  std::error_code error;
  // The error_code overload of status does not throw; a path it cannot stat gets a status for
  // which exists is false, so that path is treated as missing.
  return std::filesystem::exists(std::filesystem::status(path, error));
}

}  // namespace

std::string generate_abbreviation_expression(std::vector<std::string> const& files) {
  std::string expression;
  bool first = true;
  for (auto const& path : files) {
    if (!exists(path)) {
      wlog::log(wlog::kRuntime, wlog::kWarning,
                [&](std::ostream& out) { out << "Abbreviation file not found: " << path; });
      continue;
    }
    std::string const text = file::load(path.c_str());
    std::string_view rest = text;
    while (!rest.empty()) {
      // On a last line with no newline, find gives npos and min turns it into the remaining
      // length; the remove_prefix below clamps end + 1 in the same way, so the loop ends.
      std::size_t const end = std::min(rest.find('\n'), rest.size());
      std::string_view const pattern = trim(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
      // Trimming comes first, so an indented "#" line is skipped as well, and a line of blanks
      // only is empty.
      if (pattern.empty() || pattern.front() == '#') continue;
      // first is shared by all files, so no "|" leads the result even when the first files are
      // missing or hold only comments.
      if (!first) expression += '|';
      first = false;
      expression += pattern;
    }
  }
  return expression;
}

std::string build_abbreviation_expression(std::vector<std::string> const& files) {
  std::string expression = generate_abbreviation_expression(files);
  try {
    // The compiled value is discarded; the call only raises on an expression that does not
    // compile.
    zek_regex(expression);
  } catch (std::exception const& error) {
    std::ostringstream message;
    message << "Could not load regex pattern invalid expression: " << error.what() << "in [";
    for (auto const& file : files) message << file << ", ";
    message << "]";
    throw Exception(message);
  }
  return expression;
}

std::string build_abbreviation_expression(std::string const& file) {
  std::vector<std::string> files{file};
  std::string user = file + ".user";
  if (exists(user)) files.push_back(std::move(user));
  return build_abbreviation_expression(files);
}

}  // namespace core
}  // namespace qor
