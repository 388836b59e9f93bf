// Encoding a document for a domain's rules: every token gets the ids that
// the domain's token encoder gives it (matching/token_encoder.h), every
// concept the id of its uri in the domain's concept map, and each sentence
// gathers them in its id set, token ids as id | 0x10000000 and concept ids
// as id | 0x20000000, which the rules' pre-filter reads. Encoding is per
// domain: a domain run clears the previous domain's ids before it encodes
// the document anew.

#ifndef ZENTAK_DOMAIN_ENCODE_STREAM_H_
#define ZENTAK_DOMAIN_ENCODE_STREAM_H_

#include <memory>

namespace qor {

class Blackboard;
class DomainFacade;

// Encodes the document for `domain`. Tokens are encoded only when the
// domain has a token-encoder network, and each token's ids are replaced;
// concepts are encoded when the concept map is not empty, and a concept
// whose uri is not in it keeps its id. Every sentence that receives an id
// is marked changed. A null domain, or a document without annotations,
// encodes nothing.
//
// Errors of preparing the network (a label without a symbol:
// std::out_of_range) and malformed UTF-8 (the UTF-8 library's errors) stop
// the encoding and propagate; the ids given until then stay.
void encode_stream(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain);

// Forgets every encoded id of the document (AnnotationCollection's form);
// changed flags stay as they are.
void clear_encoded_stream(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_ENCODE_STREAM_H_
