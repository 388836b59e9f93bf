// Whether a sentence is a header (a title line rather than running text),
// decided from the shape of its tokens after tokenization.

#ifndef ZENTAK_LANGUAGE_HEADER_DETECTION_H_
#define ZENTAK_LANGUAGE_HEADER_DETECTION_H_

#include "zentak/raw_ptr_list.h"

namespace qor {

class Annotation;
class Blackboard;

// False when the document's "detect_headers" is off or the sentence has no
// token. A first token with a Punct reading makes a header when one of its
// readings is "Punct-Line..." or it carries flag 0x1000 (a header prefix);
// any other first token with 0x1000 makes one too. Otherwise see
// is_header_new, with a short lower-case word for at most five bytes: a
// header has at most three short words, more capitalised words than short
// ones and no longer lower-case word.
bool is_header(Blackboard const& blackboard,
               zentak::common::RawPtrList<Annotation> const& members);

// The shape test alone: the first token is capitalised ("init-cap" or
// "all-cap"), numbers and punctuation are passed over, and no other token
// is a lower-case word longer than five bytes. True when at least one
// capitalised token was counted.
bool is_header_new(zentak::common::RawPtrList<Annotation> const& members);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_HEADER_DETECTION_H_
