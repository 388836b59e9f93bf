// The C calls the class wrapper's handle owners make, counted by stand-ins
// for the three handle functions of the C API: this program links no C API,
// only these.

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "zentak/analyzer.h"
#include "zentak/common.h"

namespace {

struct Calls {
  std::map<std::string, int> by_name;
  std::map<qor_object*, int> references;
  int dec_ref_failure = 0;  // the code a release reports
};
Calls calls;

// Distinct addresses to hand out as handles; never dereferenced.
alignas(8) char handle_storage[2];
qor_object* const kFirst = reinterpret_cast<qor_object*>(&handle_storage[0]);
qor_object* const kSecond = reinterpret_cast<qor_object*>(&handle_storage[1]);

}  // namespace

extern "C" {

qor_object* qor_api_construct(qor_object* handle, qor_exception*) {
  ++calls.by_name[handle == nullptr ? "construct(null)" : "construct"];
  return handle;
}

void qor_api_add_ref(qor_object* handle, qor_exception*) {
  ++calls.by_name["add_ref"];
  ++calls.references[handle];
}

void qor_api_dec_ref(qor_object* handle, qor_exception* error) {
  ++calls.by_name["dec_ref"];
  --calls.references[handle];
  if (calls.dec_ref_failure != 0) {
    error->code = calls.dec_ref_failure;
    std::strcpy(error->message, "release failed");
  }
}

}  // extern "C"

namespace {

using zentak::common::Object;

class ObjectCallsTest : public ::testing::Test {
 protected:
  ObjectCallsTest() { calls = Calls(); }
};

TEST_F(ObjectCallsTest, NullHandleOnlyPassesThroughConstruct) {
  {
    Object null(nullptr);
    Object copy(null);
    Object assigned(nullptr);
    assigned = copy;
  }
  EXPECT_EQ(calls.by_name, (std::map<std::string, int>{{"construct(null)", 2}}));
}

TEST_F(ObjectCallsTest, OwnsOneReferencePerObject) {
  {
    Object first(kFirst);  // adopts the creating call's reference
    EXPECT_EQ(calls.by_name, (std::map<std::string, int>{{"construct", 1}}));
    Object copy(first);
    Object second(kSecond);
    EXPECT_EQ(calls.references[kFirst], 1);
    copy = second;  // gives kFirst's back, takes one on kSecond
    EXPECT_EQ(calls.references[kFirst], 0);
    EXPECT_EQ(calls.references[kSecond], 1);
    copy = second;  // the same handle: nothing
    Object& same = copy;  // through a reference: clang warns of a plain self-assignment
    copy = same;
    EXPECT_EQ(calls.by_name["add_ref"], 2);
    EXPECT_EQ(calls.by_name["dec_ref"], 1);
  }
  // first, copy and second released; the adopted references are the ones
  // the counts started without.
  EXPECT_EQ(calls.references[kFirst], -1);
  EXPECT_EQ(calls.references[kSecond], -1);
}

TEST_F(ObjectCallsTest, FailedReleaseIsReportedNotThrown) {
  calls.dec_ref_failure = 1;
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW({ Object owner(kFirst); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "release failed\n");
}

// A callable that inherits the call on a text.
class Callable : public zentak::common::CallableInterface {
 public:
  zentak::analyzer::Results operator()(zentak::analyzer::Results results) const override {
    return results;
  }
  using CallableInterface::operator();
};

TEST_F(ObjectCallsTest, BaseCallOnTextMakesAResultsWithoutHandles) {
  {
    zentak::analyzer::Results const results = Callable()("some text", {{"id", "x"}});
    EXPECT_EQ(results.handle(), nullptr);
    EXPECT_EQ(results.analyzer_handle(), nullptr);
    EXPECT_EQ(results.engine_handle(), nullptr);
    zentak::analyzer::Results const copy = results;
  }
  EXPECT_EQ(calls.by_name, (std::map<std::string, int>{{"construct(null)", 3}}));
}

}  // namespace
