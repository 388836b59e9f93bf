/*
 * Defined here, where BreakIterator is complete for unique_ptr's deleter.
 */
#include "language/tokenizer_facade.h"

#include <unicode/brkiter.h>

namespace qor {

TokenizerFacade::TokenizerFacade() = default;
TokenizerFacade::~TokenizerFacade() = default;

}  // namespace qor
