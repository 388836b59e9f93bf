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
// An "f" followed by a double quote commits the value to a formatted one:
// when neither quoted form follows, std::runtime_error names the position.
// An "f" before anything else begins an unquoted value ("@g=female").
//
// White space before the at sign and after the last pair is ignored, and an
// empty text gives no pairs. A text that does not start with the at sign, or
// that has anything but white space after the last complete pair, is
// reported as one line on standard output, "ERROR:[" text "]", and gives the
// pairs read before the fault.
Attributes parse_attributes(std::string const& text);

// The pairs of an attribute test in a rule transducer. White space is
// skipped after "@" and "=" and around ";" (a key keeps its trailing
// spaces). A value is one of
//   "text"      kept with its opening quote, the closing one dropped; a \"
//               inside gives the backslash alone, a backslash before any
//               other byte stays together with that byte;
//   /text/      kept with its opening slash: "/ab+c";
//   """text"""  the bytes between, without a mark.
// The matchers tell a literal from a pattern by that first byte. Faults are
// reported as by parse_attributes; nothing is thrown.
Attributes parse_attributes_matcher(std::string const& text);

// The grammars, and the procedure both functions above share: empty text
// gives no pairs, blanks around the list are ignored, and a fault is
// reported on standard output with the pairs read before it returned.
class attribute_parser;
class attribute_parser_matcher;
template <class Grammar>
Attributes parse_attributes_with_grammer(std::string const& text);

}  // namespace qor

#endif  // ZENTAK_MATCHING_ATTRIBUTE_GRAMMAR_H_
