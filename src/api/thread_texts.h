// The texts that C API functions return from the calling thread's storage:
// each stays valid on that thread until the next call that fills the same
// text, and is freed when the thread ends.

#ifndef ZENTAK_API_THREAD_TEXTS_H_
#define ZENTAK_API_THREAD_TEXTS_H_

#include <string>

namespace qor {
namespace api {

struct ThreadTexts {
  std::string language_return_value;  // qor_api_language_longname
  std::string debug_buffer;           // internal results and profiling JSON
  std::string tl_document_id;         // qor_api_get_result_id_buffer
  std::string engine_info_data;       // qor_api_engine_info
  std::string tl_languages;           // qor_api_engine_languages
  std::string filter_info_data;       // qor_api_filter_info
  std::string pipline_data;           // qor_api_expand_pipeline
};

// The calling thread's texts, all made empty on its first call.
ThreadTexts& thread_texts();

// Copies `text` into `slot`; returns the slot's characters and stores the
// length in `*length` (when not null). The pointer stays the same from call
// to call while the slot's capacity holds the text.
char const* keep(std::string& slot, std::string const& text, std::size_t* length);

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_THREAD_TEXTS_H_
