// The C API's domain-description, concept-list, pipeline and version
// functions.

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "zentak/api.h"

#include "api/error_record.h"
#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/text_copy.h"
#include "api/thread_texts.h"
#include "domain/domain_facade.h"
#include "domain/domain_info.h"
#include "domain/domain_pipeline.h"
#include "domain/load_domain.h"
#include "domain/pipeline.h"
#include "foundation/exception.h"
#include "foundation/json_escape.h"
#include "foundation/split_join.h"
#include "foundation/version.h"

namespace {

namespace fs = std::filesystem;

qor::Domain const& domain_of(qor_object* handle) {
  return *qor::api::handle_of<qor::api::Domain>(handle).get();
}

// The concept names of the domain files that `domains` names. One name that
// neither search finds is a missing domain file, and is reported as one
// rather than as the failed pipeline search behind it.
std::vector<std::string> concept_names(char const* domains) {
  std::string const file = qor::get_domain_filename(domains);
  try {
    return qor::core::get_domain_list_concepts(file, false);
  } catch (qor::Exception const&) {
    std::error_code ignored;
    if (file.find(',') != std::string::npos || fs::exists(fs::status(file, ignored))) throw;
    throw qor::Exception("Cannot open domain file:" + file);
  }
}

std::string joined(std::vector<std::string> const& names) {
  std::string text;
  for (std::string const& name : names) {
    if (&name != &names.front()) text += ',';
    text += name;
  }
  return text;
}

// Every name escaped, so that no name can end the array or add to it.
std::string json_array(std::vector<std::string> const& names) {
  std::string text = "[";
  for (std::string const& name : names) {
    if (&name != &names.front()) text += ',';
    text += '"';
    text += qor::json::escape_string(name);
    text += '"';
  }
  text += ']';
  return text;
}

// The size protocol of the concept-list functions: `*length` is the
// capacity on entry (negative counts as 0). A list of names needs one byte
// of room beyond the text and its NUL, an empty list only the text and its
// NUL. When the buffer has the room, writes the text and its NUL, stores the
// text's length and returns 1; otherwise stores the room needed and returns
// 0, writing nothing. Sizes are counted in size_t, so no sum can wrap.
int give_concepts(std::string const& text, bool no_names, char* buffer, int* length) {
  std::size_t const capacity = *length < 0 ? 0 : static_cast<std::size_t>(*length);
  std::size_t const needed = text.size() + (no_names ? 1 : 2);
  if (needed > static_cast<std::size_t>(INT_MAX)) {
    throw qor::Exception("The concept list is too long for the length parameter.");
  }
  if (needed > capacity || buffer == nullptr) {
    *length = static_cast<int>(needed);
    return 0;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  *length = static_cast<int>(text.size());
  return 1;
}

}  // namespace

extern "C" {

int qor_api_domain_filename(qor_object* domain, char* buffer, size_t* length,
                            qor_exception* error) {
  return qor::api::guarded(error, 0, [&] {
    return qor::api::copy_out(domain_of(domain).facade().get_sqlite_filename(), buffer, length);
  });
}

char const* qor_api_domain_info(qor_object* domain, qor_exception* error) {
  return qor::api::guarded(error, "", [&] { return domain_of(domain).info(); });
}

int qor_api_get_domain_concept_list(char const* domains, char* buffer, int* length,
                                    qor_exception* error) {
  if (length == nullptr) return 0;
  return qor::api::guarded(error, 0, [&] {
    std::vector<std::string> const names = concept_names(domains);
    return give_concepts(joined(names), names.empty(), buffer, length);
  });
}

int qor_api_get_domain_concepts(char const* domains, char* buffer, int* length,
                                qor_exception* error) {
  if (length == nullptr) return 0;
  return qor::api::guarded(error, 0, [&] {
    std::vector<std::string> const names = concept_names(domains);
    return give_concepts(json_array(names), names.empty(), buffer, length);
  });
}

char const* qor_api_expand_pipeline(char const* pipeline, size_t pipeline_length, char const* paths,
                                    size_t paths_length, bool first, bool second, char const* text,
                                    size_t text_length, qor_exception* error) {
  std::string& expansion = qor::api::thread_texts().pipline_data;
  bool const expanded = qor::api::guarded(error, false, [&] {
    std::string const description = qor::api::make_string(pipeline, pipeline_length);
    std::string const language = qor::api::make_string(text, text_length);
    std::vector<std::string> const folders =
        qor::string::split_vector(qor::api::make_string(paths, paths_length), ':', true);
    expansion = qor::pipeline::expand(description, folders, first, second, language);
    return true;
  });
  if (!expanded) expansion.clear();
  return expansion.c_str();
}

bool qor_api_is_valid_version_format(char const* text, size_t text_length, qor_exception* error) {
  return qor::api::guarded(error, false, [&] {
    return qor::version::is_valid_version_format(qor::api::make_string(text, text_length));
  });
}

}  // extern "C"
