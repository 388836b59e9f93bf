#include "engine/tokenizer_cache.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <boost/crc.hpp>
#include <unicode/parseerr.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include "afst/afst_file.h"
#include "engine/tokenizer_rules_check.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/file_version.h"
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

// What a cache is written from: the rule file at `rules` as it was read
// (`rules_read`), and what stood at the cache's name when the compile began
// (`cache_seen`).
struct CompileStart {
  std::string const& rules;
  FileVersion rules_read;
  FileVersion cache_seen;
};

// Puts the file `staged` at the name `cache`, where `seen` must still
// stand; EEXIST when another file took its place. Where nothing stood, the
// rename fails if anything has come since, in one step where the file
// system can.
std::error_code put_in_place(std::filesystem::path const& staged, std::string const& cache,
                             FileVersion const& seen) {
  if (file_version(cache) != seen) return std::make_error_code(std::errc::file_exists);
  std::error_code error;
  if (!seen.exists()) {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, cache.c_str(), RENAME_NOREPLACE) == 0) {
      return error;
    }
    // A file system that cannot rename without replacing takes the plain
    // rename below: the name was free just before.
    if (errno != EINVAL) return std::error_code(errno, std::generic_category());
  }
  std::filesystem::rename(staged, cache, error);
  return error;
}

// Writes the cache beside its place and renames it there, so that a reader,
// or a process that is killed while writing, never leaves a partial cache.
// The rename replaces whatever is at the cache's name without opening it.
// No cache is put there when the rule file at the name is no longer the one
// compiled (replaced, or written in place): it would serve rules that are
// gone for good, since a cache is used however new its rule file is. Nor
// over anything but what stood at the cache's name when the compile began:
// a cache written meanwhile is newer than this compile.
void write_cache(std::string const& cache, LanguageModuleData const& data,
                 CompileStart const& start) {
  std::filesystem::path const staged =
      std::filesystem::path(cache).parent_path() /
      compiler::generate_uniq_name(std::filesystem::path(cache).filename().string() + "-",
                                   ".saving");
  std::string bytes(reinterpret_cast<char const*>(data.tokenizer_rules), data.tokenizer_rules_size);
  std::uint32_t sum = checksum(data.tokenizer_rules, data.tokenizer_rules_size);
  for (std::size_t at = 0; at < kChecksumSize; ++at, sum >>= 8) {
    bytes += static_cast<char>(sum & 0xFF);
  }
  std::error_code error = file::write_new(staged.c_str(), bytes);
  if (error) {
    log(wlog::kWarning, "Can not write cache file : " + cache);
    return;
  }
  // Looked at after the slow steps, just before the rename.
  if (file_version(start.rules) != start.rules_read) {
    file::remove_regular_file(staged.c_str());
    log(wlog::kWarning, "Rule file replaced while compiled, no cache written : " + cache);
    return;
  }
  error = put_in_place(staged, cache, start.cache_seen);
  if (error) file::remove_regular_file(staged.c_str());
  if (error == std::errc::file_exists) {
    log(wlog::kInfo, "Cache written meanwhile, kept : " + cache);
  } else if (error) {
    log(wlog::kWarning, "Can not write cache file : " + cache);
  } else {
    log(wlog::kInfo, "Write cached : " + cache);
  }
}

std::mutex compile_seam_mutex;
std::function<void()> compile_seam;

void run_compile_seam() {
  std::function<void()> act;
  {
    std::lock_guard<std::mutex> const lock(compile_seam_mutex);
    act = std::exchange(compile_seam, nullptr);
  }
  if (act) act();
}

}  // namespace

void before_next_rules_compile(std::function<void()> act) {
  std::lock_guard<std::mutex> const lock(compile_seam_mutex);
  compile_seam = std::move(act);
}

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
  std::string const cache = cache_name(path);
  // What stands at the names when the compile begins: the cache's, to be
  // replaced only if nothing newer takes its place meanwhile.
  CompileStart start{path, FileVersion(), file_version(cache)};
  std::string text;
  try {
    text = file::load(path.c_str(), &start.rules_read);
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
  run_compile_seam();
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
  write_cache(cache, data, start);
}

void create_tokenizer_cache_file(std::string const& path) {
  LanguageModuleData scratch;
  scratch.language_file = std::filesystem::path(path).filename().string();
  check_tokenizer_cache_file(path, scratch.language_file, scratch);
}

}  // namespace qor
