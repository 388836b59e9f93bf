// The attribute strings that compiled rules attach to their captures:
//
//   @key="value";other="""raw "text" """;full=f"{capture.text}"
//
// An at sign, then key=value pairs separated by semicolons. No white space
// is skipped inside: spaces around "=" belong to the key or the value.

#ifndef ZENTAK_MATCHING_ATTRIBUTE_GRAMMAR_H_
#define ZENTAK_MATCHING_ATTRIBUTE_GRAMMAR_H_

#include <string>

#include "document/attributes.h"

namespace qor {

// The pairs of an attribute string for a concept to be inserted. A key is
// every byte up to "="; a value is, the first form that fits:
//   "text"          a double-quoted text of one byte or more, in which \"
//                   stands for a double quote (other backslashes stay);
//   """text"""      the bytes up to the next three double quotes;
//   f"text"         a formatted value (AttributeFormatValue) with the text,
//   f"""text"""     read as above;
//   text            the bytes up to the next ";".
// An "f" commits the value to a formatted one: an "f" followed by neither
// quoted form throws std::runtime_error naming its position.
//
// White space before the at sign and after the last pair is ignored, and an
// empty text gives no pairs. A text that does not start with the at sign, or
// that has anything but white space after the last complete pair, is
// reported as one line on standard output, "ERROR:[" text "]", and gives the
// pairs read before the fault.
Attributes parse_attributes(std::string const& text);

}  // namespace qor

#endif  // ZENTAK_MATCHING_ATTRIBUTE_GRAMMAR_H_
