/*
 * Turns one language configuration file into a LanguageModuleData. load_language_data parses the
 * file and reads its flags, then resolves each resource, searching the configuration's own folder
 * before the given folders. It builds the expressions and lookup chains, fills the token map and
 * finally stamps the data with the version of the file it read. The helpers format the errors that
 * carry a path, copy "tokenizer_mapper" into the token map and load the optional postagger.
 */
#include "engine/language_loader.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/afst_file.h"
#include "engine/engine.h"
#include "engine/lookup_chain_descriptors.h"
#include "engine/resource_files.h"
#include "engine/tokenizer_cache.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "language/abbreviation_expression.h"
#include "language/language_module.h"
#include "language/lookup_condition.h"
#include "language/token_map.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// "detect_headers" and "tokenizer_mapper" errors name the file quoted.
[[noreturn]] void throw_with_path(std::string const& before, std::string const& path,
                                  std::string const& after) {
  std::ostringstream message;
  // Streaming a std::filesystem::path writes it quoted, which is what puts quotes around the file
  // name in these messages.
  message << before << fs::path(path) << after;
  throw Exception(message);
}

// `later_element` changes only the last group of the format hint, which tells a bad first item
// apart from a bad string after it.
[[noreturn]] void throw_mapper_error(std::string const& path, bool later_element) {
  throw_with_path("Invalid config file format in the tokenizer_mapper :\n - file:", path,
                  std::string("\n - Format : \"tokenizer_mapper\" : [ [int,string,...,string],") +
                      (later_element ? "[int,string...,string] ]" : "[int,string,...,string] ]"));
}

// Appends the [status, entry, ...] items of `mapper` to `token_map`, each
// entry after those already there for its status.
void add_tokenizer_mapper(nlohmann::json const& mapper, std::string const& path,
                          icu_detail::TokenMap& token_map) {
  for (nlohmann::json const& item : mapper) {
    // The status is read as std::uint64_t and compared before the cast, so 2147483647 passes and
    // 2147483648 is refused; a negative number already fails is_number_unsigned.
    if (!item.is_array() || item.size() < 2 || !item[0].is_number_unsigned() ||
        item[0].get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        !item[1].is_string()) {
      throw_mapper_error(path, false);
    }
    auto const status = static_cast<std::int32_t>(item[0].get<std::uint64_t>());
    // Each string becomes its own (status, entry) pair, so [100, "+Num", "number"] adds two
    // entries for status 100; element 1 is checked a second time here, which is harmless.
    for (std::size_t i = 1; i < item.size(); ++i) {
      if (!item[i].is_string()) throw_mapper_error(path, true);
      token_map.emplace(status, item[i].get<std::string>());
    }
  }
}

// The part-of-speech disambiguator, or null; a file that cannot be read is
// logged, not thrown.
std::shared_ptr<afst::AFst> read_postagger(fs::path const& file) {
  std::error_code ignored;
  // When no file is named, or the named file is not on disk, there is no disambiguator and nothing
  // is logged.
  if (file.empty() || !fs::exists(file, ignored)) return nullptr;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Language] Postagger file: " << file.string();
  });
  try {
    return read_afst(file.string());
  } catch (std::runtime_error const&) {
    wlog::log_runtime(wlog::kError, [&](std::ostream& out) {
      out << "[Language] Cannot load/find pos disambiguator file " << file.string();
    });
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<LanguageModuleData> load_language_data(Engine const& engine,
                                                       std::string const& path,
                                                       std::string const& name,
                                                       std::vector<fs::path> folders) {
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) { out << "[Language] Load: " << path; });
  FileVersion version;
  // The text is kept because the error messages append the whole file after its path.
  std::string const text = file::load(path.c_str(), &version);
  auto config = std::make_shared<nlohmann::json>();
  try {
    *config = nlohmann::json::parse(text);
  } catch (nlohmann::json::parse_error const&) {
    throw_with_path("Invalid json input file:", path, "\n" + text);
  }
  auto data = std::make_shared<LanguageModuleData>();
  data->language_file = path;
  data->config = config;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) { out << "[Language] Name: " << name; });

  // A configuration that parses but is not an object, such as an array, skips every key this
  // function reads itself; it still loads, with the missing-morph_chain warning.
  bool const is_object = config->is_object();
  if (is_object && config->contains("detect_headers")) {
    nlohmann::json const& detect_headers = (*config)["detect_headers"];
    if (!detect_headers.is_boolean()) {
      throw_with_path(
          "Invalid type for the field 'detect_headers' for the language [" + name + "] in ", path,
          "\n" + text);
    }
    data->detect_headers = detect_headers.get<bool>();
  }
  if (!is_object || !config->contains("morph_chain")) {
    wlog::log_runtime(wlog::kWarning, [&](std::ostream& out) {
      out << "Missing morph_chain file in " << fs::path(path) << text;
    });
  }

  // The configuration's own folder goes first, so a resource beside it wins over a file of the
  // same name in a search folder; `folders` is a copy, so the caller's list is unchanged.
  folders.insert(folders.begin(), fs::path(path).parent_path());
  core::filename_generator const resource(folders, *config, name);
  fs::path const abbreviations = resource(".abbrev", "abbreviations");
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Language] Abbreviation file: " << abbreviations.string();
  });
  fs::path const apostrophes = resource(".apostrophe", "apostrophe");
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "- apostrophe file: " << apostrophes.string();
  });

  // An explicit "hmm" name is resolved over the folders directly, and any other name comes from
  // the generator; when neither yields an existing file, data->hmm stays unset.
  fs::path const hmm = is_object && config->contains("hmm")
                           ? core::generate_filename((*config)["hmm"].get<std::string>(), folders)
                           : resource(".hmm", "hmm");
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "[Language] HMM file: " << hmm.string(); });
  std::error_code ignored;
  if (!hmm.empty() && fs::exists(hmm, ignored)) data->hmm = core::hmm::load(hmm.string());

  data->conditions = make_conditions(*config);
  data->abbreviation_expression = core::build_abbreviation_expression(abbreviations.string());
  data->apostrophe_expression = core::build_abbreviation_expression(apostrophes.string());
  fs::path const measures = resource(".measure", "measure");
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Language] Measure file: " << measures.string();
  });
  data->measure_expression = core::build_abbreviation_expression(measures.string());

  if (is_object && config->contains("tokenizer")) {
    fs::path const rules =
        core::generate_filename((*config)["tokenizer"].get<std::string>(), folders);
    wlog::log_runtime(wlog::kTrace,
                      [&](std::ostream& out) { out << "[Language] Tokenizer file: " << rules; });
    check_tokenizer_cache_file(rules.string(), name, *data);
  }

  // The chain builders rewrite "file" and "guesser" in *config to full paths, so the configuration
  // kept in data->config records the resolved paths.
  data->morph_chain = create_lookup_chain_descriptors(engine, *config, "morph_chain", folders);
  data->not_found = create_lookup_chain_descriptors(engine, *config, "not_found", folders);
  data->named_chains = create_named_lookup_descriptors(engine, *config, folders);

  data->postagger = read_postagger(resource(".postagger", "postagger"));

  // The configuration's mapper entries are added after the defaults that init_token_map supplies.
  data->token_map = icu_detail::init_token_map();
  if (is_object && config->contains("tokenizer_mapper")) {
    add_tokenizer_mapper((*config)["tokenizer_mapper"], path, data->token_map);
  }

  data->timestamp_file = path;
  // What was read, not what the name holds by now: a replacement during the
  // load is seen by the next request.
  data->config_version = version;
  std::int64_t const written = version.seconds;
  data->last_write_time_stamp.store(written, std::memory_order_release);
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "[Language] ADDING : " << path << " wts=" << written;
  });
  return data;
}

}  // namespace qor
