// The out-of-line half of the OpenFst log hook, and the library settings the
// toolkit runs with.

#include <fst/log.h>

#include <exception>
#include <iostream>

#include <fst/symbol-table.h>
#include <fst/util.h>

#ifndef ZENTAK_OPENFST_LOG_HOOK
#error "OpenFst's own fst/log.h was found before the hook in src/afst/openfst_log"
#endif

namespace qor {
namespace afst {

void raise_fatal_log_message(std::string const& text) {
  if (std::uncaught_exceptions() > 0) {
    std::cerr << text << std::flush;
    return;
  }
  throw AFSTException(text);
}

namespace {

// Set once at load, before any transducer exists, and never changed:
// - every library error is fatal, so it reaches the caller as an exception
//   rather than leaving a transducer marked as bad;
// - symbol tables are never compared, because every network the builder makes
//   carries a snapshot of its tables at that moment, and networks made before
//   and after a symbol was added must still combine.
struct LibrarySettings {
  LibrarySettings() {
    FLAGS_fst_error_fatal = true;
    FLAGS_fst_compat_symbols = false;
  }
};

LibrarySettings const library_settings;

}  // namespace
}  // namespace afst
}  // namespace qor
