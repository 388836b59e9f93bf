// The compiled form of a language's tokenizer rules and its cache file.
//
// Compiling ICU break rules is slow, so the compiled image is kept next to
// the rule file, in the rule file's name followed by "_cache": the bytes
// exactly as ICU hands them out, followed by their CRC-32 (four bytes,
// little-endian). A cache whose checksum matches and whose image ICU accepts
// at its exact length is used as it is, even when the rule file is newer; a
// rule change takes effect once the cache is removed. Any other cache is
// warned about, compiled again and replaced; one that cannot be read too.
// The cache is written beside its place and renamed there, only while the
// rule file compiled is still the one at its name, and never over a cache
// that took the place of the one seen when the compile began.

#ifndef ZENTAK_ENGINE_TOKENIZER_CACHE_H_
#define ZENTAK_ENGINE_TOKENIZER_CACHE_H_

#include <functional>
#include <string>

namespace qor {

struct LanguageModuleData;

// Fills the compiled rules of `data` from the cache of the rule file `path`,
// or through create_tokenizer_cache_file() when there is no usable cache.
// `name` appears only in messages. Throws like create_tokenizer_cache_file().
void check_tokenizer_cache_file(std::string const& path, std::string const& name,
                                LanguageModuleData& data);

// Compiles the rule file `path` into `data` (`compiled_tokenizer` holds the
// iterator, `tokenizer_rules` points into it) and writes the cache file.
// Announces the compilation on standard output. Throws qor::Exception
// "Missing tokenizer file: [<name>] <path>" when the file cannot be read,
// "Empty tokenizer file: [<name>] <path>" when it holds nothing, and
// "Loading regex parser :" with the file, line and offset of a syntax error
// (rules of blanks or comments only among them). A cache that cannot be
// written is only logged as a warning.
void create_tokenizer_cache_file(std::string const& path, std::string const& name,
                                 LanguageModuleData& data);

// Makes sure that the rule file `path` has a usable cache, compiling it when
// needed.
void create_tokenizer_cache_file(std::string const& path);

// A seam for tests: `act` runs once, on the thread of the next compile of
// rules, after the rule file was read and before the rules are compiled.
void before_next_rules_compile(std::function<void()> act);

}  // namespace qor

#endif  // ZENTAK_ENGINE_TOKENIZER_CACHE_H_
