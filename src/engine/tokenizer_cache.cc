#include "engine/tokenizer_cache.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <boost/crc.hpp>
#include <unicode/parseerr.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include "afst/afst_file.h"
#include "engine/tokenizer_rules_check.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/regular_file.h"
#include "foundation/temp_files.h"
#include "language/language_module.h"

namespace qor {
namespace {

std::string cache_name(std::string const& path) { return path + "_cache"; }

void log(unsigned short level, std::string const& message) {
  wlog::log(wlog::kRuntime, level, [&](std::ostream& out) { out << "[Tokenizer] " << message; });
}

[[noreturn]] void throw_rule_error(std::string const& path, int line, int offset) {
  std::ostringstream message;
  message << "Loading regex parser :\n - file:" << path << "\n - line:" << line << ":" << offset;
  throw Exception(message);
}

// Frees an image that an earlier read of a cache left in `data`.
void drop_owned_rules(LanguageModuleData& data) {
  if (data.tokenizer_rules_owned) delete[] data.tokenizer_rules;
  data.tokenizer_rules = nullptr;
  data.tokenizer_rules_owned = false;
}

// The cache file is the image followed by its CRC-32, four bytes in
// little-endian order. ICU checks an image's header, not its tables: an image
// with bytes changed, inserted or cut behind the header passes that check and
// crashes the first document.
constexpr std::size_t kChecksumSize = 4;

std::uint32_t checksum(std::uint8_t const* bytes, std::size_t size) {
  boost::crc_32_type crc;
  crc.process_bytes(bytes, size);
  return crc.checksum();
}

std::uint32_t stored_checksum(std::uint8_t const* bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = kChecksumSize; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

// True when `image` holds exactly one image that ICU accepts.
bool valid_image(std::uint8_t const* image, std::uint32_t size) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedBreakIterator trial(image, size, status);
  if (U_FAILURE(status)) return false;
  std::uint32_t length = 0;
  trial.getBinaryRules(length);
  return length == size;
}

// Reads the cache into `data` when its checksum matches and ICU accepts its
// image; false otherwise. Throws std::runtime_error when the cache cannot be
// read.
bool read_cache(std::string const& cache, LanguageModuleData& data) {
  std::string bytes;
  try {
    // Only a regular file is read: a folder or a pipe would report a bogus
    // length or block.
    bytes = file::load(cache.c_str());
  } catch (std::runtime_error const&) {
    throw std::runtime_error("can not read tokenizer cache file." + cache);
  }
  std::size_t const size = bytes.size();
  if (size < kChecksumSize || size - kChecksumSize > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  // ICU reads the image in place, aligned as new[] aligns.
  auto image = std::make_unique<std::uint8_t[]>(size);
  std::copy(bytes.begin(), bytes.end(), image.get());
  auto const image_size = static_cast<std::uint32_t>(size - kChecksumSize);
  if (stored_checksum(image.get() + image_size) != checksum(image.get(), image_size) ||
      !valid_image(image.get(), image_size)) {
    return false;
  }
  drop_owned_rules(data);
  data.tokenizer_rules = image.release();
  data.tokenizer_rules_size = image_size;
  data.tokenizer_rules_owned = true;
  return true;
}

// Writes the cache beside its place and renames it there, so that a reader,
// or a process that is killed while writing, never leaves a partial cache.
// The rename replaces whatever is at the cache's name without opening it.
void write_cache(std::string const& cache, LanguageModuleData const& data) {
  std::filesystem::path const staged =
      std::filesystem::path(cache).parent_path() /
      compiler::generate_uniq_name(std::filesystem::path(cache).filename().string() + "-",
                                   ".saving");
  std::error_code error;
  file::RegularFile output =
      file::RegularFile::open(staged.c_str(), file::RegularFile::kCreateNew, error);
  if (output.is_open()) {
    log(wlog::kInfo, "Write cached : " + cache);
    std::uint32_t sum = checksum(data.tokenizer_rules, data.tokenizer_rules_size);
    char trailer[kChecksumSize];
    for (char& byte : trailer) {
      byte = static_cast<char>(sum & 0xFF);
      sum >>= 8;
    }
    error = output.write(std::string_view(reinterpret_cast<char const*>(data.tokenizer_rules),
                                          data.tokenizer_rules_size));
    if (!error) error = output.write(std::string_view(trailer, kChecksumSize));
    if (!error) error = output.close();
    if (!error) std::filesystem::rename(staged, cache, error);
    if (error) {
      output.close();
      file::remove_regular_file(staged.c_str());
    }
  }
  if (error) log(wlog::kWarning, "Can not write cache file : " + cache);
}

}  // namespace

void check_tokenizer_cache_file(std::string const& path, std::string const& name,
                                LanguageModuleData& data) {
  std::string const cache = cache_name(path);
  std::error_code error;
  if (!std::filesystem::exists(cache, error)) {
    create_tokenizer_cache_file(path, name, data);
    return;
  }
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "[Tokenizer] Check : " << std::quoted(path) << ":" << file_time_seconds(path)
        << " <= " << cache << ":" << file_time_seconds(cache);
  });
  log(wlog::kTrace, "Read cached : " + cache);
  try {
    if (read_cache(cache, data)) return;
    log(wlog::kWarning, "Invalid cache file, compiled again : " + cache);
  } catch (std::runtime_error const& unreadable) {
    log(wlog::kWarning, unreadable.what());
  }
  create_tokenizer_cache_file(path, name, data);
}

void create_tokenizer_cache_file(std::string const& path, std::string const& name,
                                 LanguageModuleData& data) {
  std::string text;
  try {
    text = file::load(path.c_str());
  } catch (std::exception const&) {
    throw Exception("Missing tokenizer file: [" + name + "] " + path);
  }
  // No rules would leave the language without a tokenizer, and every
  // analysis failing; ICU itself refuses rules of blanks or comments only.
  if (text.empty()) throw Exception("Empty tokenizer file: [" + name + "] " + path);
  // ICU reads the rules up to the first NUL.
  std::string_view const rule_text(text.c_str());
  if (std::optional<RulePlace> const quote = find_unclosed_quote(rule_text)) {
    throw_rule_error(path, quote->line, quote->offset);
  }
  icu::UnicodeString const rules = icu::UnicodeString::fromUTF8(rule_text);
  wlog::log(wlog::kRuntime, wlog::kInfo, [&](std::ostream& out) {
    out << "Optimizing the " << name << " tokenizer file, this will take a while ...";
  });
  UParseError parse_error;
  UErrorCode status = U_ZERO_ERROR;
  auto compiled = std::make_shared<icu::RuleBasedBreakIterator>(rules, parse_error, status);
  if (U_FAILURE(status)) throw_rule_error(path, parse_error.line, parse_error.offset);
  drop_owned_rules(data);
  data.compiled_tokenizer = std::move(compiled);
  data.tokenizer_rules = data.compiled_tokenizer->getBinaryRules(data.tokenizer_rules_size);
  write_cache(cache_name(path), data);
}

void create_tokenizer_cache_file(std::string const& path) {
  LanguageModuleData scratch;
  scratch.language_file = std::filesystem::path(path).filename().string();
  check_tokenizer_cache_file(path, scratch.language_file, scratch);
}

}  // namespace qor
