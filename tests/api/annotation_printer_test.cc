// The document printers of the class wrapper: their rendering of a document
// read back from results JSON, and the line they leave open until the next
// entry or their end.

#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "zentak/common.h"

namespace {

using zentak::common::Annotation;
using zentak::common::AnnotationPrinter;
using zentak::common::AnnotationRichPrinter;
using zentak::common::RawPtrList;

// A document read from results JSON, deleted with the object.
struct Document {
  explicit Document(std::string const& json) {
    zentak::common::JsonToResult target(list);
    zentak::common::json_to_qor_results_v2(target, json.c_str());
  }
  Document(Document const&) = delete;
  ~Document() { zentak::common::delete_nodes(list); }

  RawPtrList<Annotation> list;
};

// A string buffer that counts its flushes.
class CountingBuffer : public std::stringbuf {
 public:
  int syncs = 0;

 protected:
  int sync() override {
    ++syncs;
    return std::stringbuf::sync();
  }
};

constexpr char kNewYork[] = R"({"sentences":[[1,0,15,[
    [2,0,8,"City",{"kind":["city"]}],
    [3,0,3,"New",["cap","x"],[["new","Adj"]]],
    [3,4,8,"York",[],[["york","Prop","loc",[["y","N"],["k","N"]]],["york","Nn"]]],
    [3,9,15,"rocks",[],[]]]]]})";

template <class Printer>
std::string print(std::string const& json, bool offsets) {
  Document const document(json);
  std::ostringstream out;
  {
    Printer printer(out, offsets);
    printer.visit_all(document.list);
  }
  return out.str();
}

TEST(AnnotationPrinterTest, Rendering) {
  EXPECT_EQ(print<AnnotationPrinter>(kNewYork, true),
            "s(0,15)\n"
            "   {City @ kind=city; \n"
            "    t(0,3) \"New\" (cap, x)['new':Adj]\n"
            "    t(4,8) \"York\" ['york':Prop, +loc ['y':N]['k':N]], ['york':Nn]\n"
            "   }City\n"
            "    t(9,15) \"rocks\" \n");
  EXPECT_EQ(print<AnnotationRichPrinter>(kNewYork, false),
            "s(0,15)\n"
            "   {<uri>City</uri> @ <default>kind=city; </default>\n"
            "    \"<literal>New</literal>\" (cap, x)['<stem>new</stem>':Adj]\n"
            "    \"<literal>York</literal>\" ['<stem>york</stem>':Prop, +loc "
            "['<stem>y</stem>':N]['<stem>k</stem>':N]], ['<stem>york</stem>':Nn]\n"
            "   }City\n"
            "    \"<literal>rocks</literal>\" \n");
}

TEST(AnnotationPrinterTest, ConceptsCloseWithTheTokenThatReachesTheirEnd) {
  // Outer [0,8] opened first, inner [0,3] and late [4,8] after it: the
  // token [0,3] closes only the inner one, the token [4,8] the other two,
  // the latest opened first; a second sentence starts with no open concept.
  Document const document(R"({"sentences":[[1,0,8,[
      [2,0,8,"Outer"],[2,0,3,"Inner"],[3,0,3,"a",[],[]],[2,4,8,"Late"],[3,4,8,"b",[],[]]]],
      [1,9,12,[[2,9,20,"Open"]]],[1,13,14,[]]]})");
  std::ostringstream out;
  AnnotationPrinter printer(out);
  printer.visit_all(document.list);
  EXPECT_EQ(out.str(),
            "s(0,8)\n   {Outer\n   {Inner\n    \"a\" \n   }Inner\n   {Late\n    \"b\" \n"
            "   }Late }Outer\ns(9,12)\n   {Open\ns(13,14)\n");
  EXPECT_TRUE(printer.concepts().empty());
}

TEST(AnnotationPrinterTest, OpenLineEndsWithTheNextEntryOrThePrinter) {
  Document const document(R"({"sentences":[[1,0,3,[[2,0,3,"C"],[3,0,3,"abc",[],[]]]]]})");
  CountingBuffer buffer;
  std::ostream out(&buffer);
  {
    AnnotationRichPrinter printer(out, true);
    printer.visit_all(document.list);
    EXPECT_TRUE(printer.line_open());
    EXPECT_EQ(buffer.str(), "s(0,3)\n   {<uri>C</uri>\n    t(0,3) \"<literal>abc</literal>\" \n   }C");
    EXPECT_EQ(buffer.syncs, 0);
  }
  EXPECT_EQ(buffer.str().back(), '\n');
  EXPECT_EQ(buffer.syncs, 1);
  {
    AnnotationPrinter printer(out);
    EXPECT_FALSE(printer.line_open());
  }
  EXPECT_EQ(buffer.syncs, 1) << "nothing to end";
}

}  // namespace
