// The symbol texts under which rule transducer labels are pushed while a rule
// is generated; label replacement later turns every text that begins with
// "0x" into its numeric label.

#ifndef ZENTAK_COMPILER_BUILDER_LABEL_TEXT_H_
#define ZENTAK_COMPILER_BUILDER_LABEL_TEXT_H_

#include <cstdint>
#include <string>

namespace qor {
namespace compiler {

// Followed by a property name: a property label.
constexpr char kPropertyLabelPrefix[] = "0xa0000000+";
// Followed by a concept's attribute list: an attribute test label.
constexpr char kAttributeTestLabelPrefix[] = "0x50000000@";
// Followed by a capture's attribute list: a plain symbol, never replaced.
constexpr char kCaptureAttributesPrefix[] = "@";

// Ids and symbol keys share a label with its kind (kind | value), so a value
// of 0x1000000 or more would spill into the kind bits and the runtime would
// read another label. Returns `value` when it fits in the 24 value bits;
// throws qor::FatalException "too many ids for the label encoding" when not.
std::uint32_t label_value(std::uint64_t value);

namespace detail {

// "0x" and the value in lower-case hexadecimal without leading zeros
// ("0x0" for zero): the text of a numeric label.
std::string make_string_id(std::uint32_t value);

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LABEL_TEXT_H_
