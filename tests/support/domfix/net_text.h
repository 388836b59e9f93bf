// Rule and pre-filter networks from text, with the labels and symbol
// tables that the domain compiler writes (see domain_layout.h for the rows).
//
// One arc per line, "src dst label", and "final s" for each final state;
// states are numbered from 0, state 0 is the start, empty lines and lines
// beginning with "#" are skipped. Labels:
//
//   tk:5  cn:3  cb:3  ce:3  cap:3  capend:3    token 0x10000005, concept
//                                              0x20000003, concept begin and
//                                              end 0x3.../0x4..., capture
//                                              begin and end 0x6.../0x7...
//   short  any  neg  negstart  negcont  negend 0x80000000 0x90000000
//                                              0xc0000000 0xc1000000
//                                              0xc2000000 0xc3000000
//   att:@kind="city"    attribute test 0x50000000 OR the symbol key of the
//                       text "0x50000000@kind=\"city\""
//   prop:nf             property 0xa0000000 OR the key of "0xa0000000+nf"
//   sym:@match="shortest"   a plain symbol: the key of the text after "sym:"
//   0x1234              that number
//
// The input symbols are 0 "eps", 1 "EPS", then each label's text in order
// of first use: "0x" and the label in lower-case hexadecimal for numeric
// labels (the form in which the compiler leaves a replaced label's text
// behind), the texts above for att, prop and sym. Output labels are 0; the
// output symbols are "eps" and "EPS".
//
//   auto net = domfix::network("0 1 cap:4\n1 2 tk:1\n2 3 tk:2\n3 4 capend:4\nfinal 4");
//
// The way back, for tests of networks the compiler generates:
//
//   domfix::label_paths(*net, 10);   // {"cap:4 tk:1 tk:2 capend:4"}

#ifndef ZENTAK_TESTS_SUPPORT_DOMFIX_NET_TEXT_H_
#define ZENTAK_TESTS_SUPPORT_DOMFIX_NET_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "afst/fst_fwd.h"

namespace domfix {

// The network of `layout`. Throws std::invalid_argument naming the line for
// a line or label it cannot read.
std::shared_ptr<fst::StdVectorFst> network(std::string const& layout);

// The name of input label `label` of `net` in the notation above; att,
// prop and sym read their text from the network's input symbols. A label of
// no kind above, or one whose text is missing, is written "0x" and its
// value in hexadecimal.
std::string label_name(fst::StdVectorFst const& net, int label);

// The accepted paths of `net` of at most `max_arcs` arcs (so loops are cut
// there), each the names of its non-epsilon input labels joined by " ".
std::set<std::string> label_paths(fst::StdVectorFst const& net, std::size_t max_arcs);

// The label kinds, for tests that build labels themselves.
constexpr std::uint32_t kToken = 0x10000000;
constexpr std::uint32_t kConcept = 0x20000000;
constexpr std::uint32_t kConceptBegin = 0x30000000;
constexpr std::uint32_t kConceptEnd = 0x40000000;
constexpr std::uint32_t kAttribute = 0x50000000;
constexpr std::uint32_t kCaptureBegin = 0x60000000;
constexpr std::uint32_t kCaptureEnd = 0x70000000;
constexpr std::uint32_t kShortMatch = 0x80000000;
constexpr std::uint32_t kAnyToken = 0x90000000;
constexpr std::uint32_t kProperty = 0xA0000000;
constexpr std::uint32_t kNegation = 0xC0000000;
constexpr std::uint32_t kNegationStart = 0xC1000000;
constexpr std::uint32_t kNegationContinue = 0xC2000000;
constexpr std::uint32_t kNegationEnd = 0xC3000000;

}  // namespace domfix

#endif  // ZENTAK_TESTS_SUPPORT_DOMFIX_NET_TEXT_H_
