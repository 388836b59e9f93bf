// Reference counts of C API handles and the runtime objects behind them,
// seen through a weak pointer to the engine that get_engine returns.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/concept_filter.h"
#include "api/handles.h"
#include "api/runtime_objects.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/capi_engine.h"
#include "zentak/api.h"

namespace {

using zentak_test::CApiRoot;

class CApiHandlesTest : public ::testing::Test {
 protected:
  // The engine of `handle`, weakly.
  static std::weak_ptr<qor::Engine> watch(qor_object* handle) {
    // get_engine gives the Engine behind an engine handle, and null for a missing handle or one of
    // another kind (see RuntimeObjectsOnlyForTheirOwnKind).
    qor::Engine* const engine = get_engine(handle);
    EXPECT_NE(engine, nullptr);
    // A weak pointer does not keep the engine alive, so expired() reports when the last release
    // destroyed it; a handle with no engine yields an empty pointer, which reads as expired.
    return engine != nullptr ? engine->weak_from_this() : std::weak_ptr<qor::Engine>();
  }

  CApiRoot root_;
};

TEST_F(CApiHandlesTest, TheLastReleaseDestroys) {
  qor_object* const once = root_.engine();
  std::weak_ptr<qor::Engine> const first = watch(once);
  // A fresh handle holds one reference, so one release destroys the engine.
  qor_api_dec_ref(once, nullptr);
  EXPECT_TRUE(first.expired());

  qor_object* const twice = root_.engine();
  std::weak_ptr<qor::Engine> const second = watch(twice);
  qor_api_add_ref(twice, nullptr);
  qor_api_dec_ref(twice, nullptr);
  EXPECT_FALSE(second.expired());
  qor_api_dec_ref(twice, nullptr);
  EXPECT_TRUE(second.expired());
}

TEST_F(CApiHandlesTest, ConstructTakesNoReference) {
  qor_object* const handle = root_.engine();
  std::weak_ptr<qor::Engine> const engine = watch(handle);
  // Code 7 is preset, so any write into the record by the calls below would show.
  qor_exception error = zentak_test::sentinel_record(7);
  EXPECT_EQ(qor_api_construct(handle, &error), handle);
  // construct returns the same handle and leaves its count at 1, taking no reference of its own.
  EXPECT_EQ(handle->reference_count, 1);
  EXPECT_EQ(qor_api_construct(nullptr, &error), nullptr);
  EXPECT_EQ(error.code, 7) << "never written";
  qor_api_dec_ref(handle, &error);
  EXPECT_TRUE(engine.expired());
  // add_ref and dec_ref on null are no-ops that leave the record's code at 7.
  qor_api_add_ref(nullptr, &error);
  qor_api_dec_ref(nullptr, &error);
  EXPECT_EQ(error.code, 7);
}

TEST_F(CApiHandlesTest, RuntimeObjectsOnlyForTheirOwnKind) {
  qor_object* const engine = root_.engine();
  // A filter made directly, as a handle of a kind that is not an engine; it is released through
  // dec_ref at the end.
  auto* const filter = new qor::Filter("Person");
  EXPECT_EQ(get_engine(nullptr), nullptr);
  EXPECT_EQ(get_engine(filter), nullptr);
  EXPECT_EQ(get_blackboard(engine), nullptr);
  EXPECT_EQ(get_blackboard(nullptr), nullptr);
  EXPECT_EQ(get_domain(engine), nullptr);

  // A result handle over a document of the tiny language.
  qor::Engine& runtime = *get_engine(engine);
  auto const analyzer_options = qor::convert_string_to_api_options(R"({"language":"tiny"})");
  // The analyzer lives on the stack, and the result handle keeps a pointer to it. The result is
  // released before the test returns, so the handle never outlives the analyzer.
  qor::api::Analyzer analyzer(runtime.shared_from_this(),
                              runtime.get_language_module(analyzer_options), analyzer_options);
  auto* const result = new qor::api::Blackboard(&analyzer, nullptr, "", 0);
  std::weak_ptr<qor::Blackboard> const document = result->get();
  // get_blackboard returns the raw pointer of the document the result handle holds.
  EXPECT_EQ(get_blackboard(result), result->get().get());
  EXPECT_EQ(get_engine(result), nullptr);

  // The same failure for a missing handle and for one of another kind.
  for (qor_object* wrong : {static_cast<qor_object*>(nullptr), static_cast<qor_object*>(filter),
                            static_cast<qor_object*>(result)}) {
    qor_exception error = zentak_test::sentinel_record();
    // Seven '#' plus the terminator, so EXPECT_STREQ can read the buffer and show it was not
    // written.
    char buffer[8] = "#######";
    // A null handle, a filter and a result each fail as an engine the same way: return 0, code 1,
    // and the "not initialized" message.
    EXPECT_EQ(qor_api_engine_property(wrong, "x", 1, buffer, sizeof buffer, &error), 0u);
    EXPECT_EQ(error.code, 1);
    EXPECT_STREQ(error.message, "Engine has not been initialized.");
    EXPECT_STREQ(buffer, "#######");
  }

  qor_api_dec_ref(result, nullptr);
  // The release of the result handle drops the last owner of the document.
  EXPECT_TRUE(document.expired());
  qor_api_dec_ref(filter, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

class CApiHandlesThreadsTest : public CApiHandlesTest {};

TEST_F(CApiHandlesThreadsTest, SharedHandleIsDestroyedOnceByItsCreator) {
  qor_object* const handle = root_.engine();
  std::weak_ptr<qor::Engine> const engine = watch(handle);
  std::vector<std::thread> threads;
  // 8 threads each do 100000 add/release pairs on the creator's handle. The creator's own
  // reference keeps the count above zero throughout, so no release may destroy the engine.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([handle] {
      for (int i = 0; i < 100000; ++i) {
        qor_api_add_ref(handle, nullptr);
        qor_api_dec_ref(handle, nullptr);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The count is back to exactly 1 only if every increment and decrement was applied; a lost
  // update would leave it elsewhere.
  EXPECT_EQ(handle->reference_count, 1);
  EXPECT_FALSE(engine.expired());
  // The creator's release is the last, and it alone destroys the engine.
  qor_api_dec_ref(handle, nullptr);
  EXPECT_TRUE(engine.expired());
}

TEST_F(CApiHandlesTest, EveryFunctionRefusesAHandleOfAnotherKind) {
  qor_object* const engine = root_.engine();
  qor_exception error = zentak_test::sentinel_record();
  qor_object* const filter = qor_api_create_filter("Person", 6, &error);
  ASSERT_NE(filter, nullptr) << error.message;
  // Every function is given the filter where it needs another kind, and the
  // engine where it needs a filter.
  qor_object* const wrong = filter;
  // The buffer and length are shared by reference by all the lambdas below; each call may write
  // into them.
  char buffer[8];
  std::size_t length = sizeof buffer;
  struct Case {
    char const* kind;
    std::function<void(qor_exception*)> call;
  } const cases[] = {
      {"Engine", [&](qor_exception* e) { qor_api_engine_property(wrong, "x", 1, buffer, 8, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_engine_release_domain(wrong, "x", 1, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_engine_purge_domains(wrong, "{}", 2, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_engine_init_plugins(wrong, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_engine_info(wrong, &length, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_engine_languages(wrong, &length, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_get_analyzer(wrong, "{}", 0, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_load_domain(wrong, "geo", "{}", 0, e); }},
      {"Engine", [&](qor_exception* e) { qor_api_get_lid_engine(wrong, "{}", 0, e); }},
      {"Analyzer", [&](qor_exception* e) { qor_api_analyze_document(wrong, "x", 1, "{}", 0, e); }},
      {"Analyzer", [&](qor_exception* e) { qor_api_analyze_result(wrong, wrong, e); }},
      {"Analyzer", [&](qor_exception* e) { qor_api_analyze_filename(wrong, buffer, &length, e); }},
      {"Result Object",
       [&](qor_exception* e) { qor_api_get_result_json_buffer(wrong, &length, e); }},
      {"Result Object",
       [&](qor_exception* e) { qor_api_get_result_json_metadata_buffer(wrong, &length, e); }},
      {"Result Object",
       [&](qor_exception* e) { qor_api_get_result_language_buffer(wrong, &length, e); }},
      {"Result Object",
       [&](qor_exception* e) { qor_api_get_internal_result_json_buffer(wrong, &length, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_get_result_id_buffer(wrong, &length, e); }},
      {"Result Object",
       [&](qor_exception* e) { qor_api_get_profiling_json_buffer(wrong, &length, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_get_result_annotations(wrong, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_get_concept(wrong, 0, 1, "X", false, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_add_concept(wrong, 0, 1, "X", false, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_get_byte_offset(wrong, 0, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_remove_pos(wrong, 0, 1, "N", false, e); }},
      {"Domain", [&](qor_exception* e) { qor_api_domain_filename(wrong, buffer, &length, e); }},
      {"Domain", [&](qor_exception* e) { qor_api_domain_info(wrong, e); }},
      // The failure of a missing domain names the result, as it always has.
      {"Result Object", [&](qor_exception* e) { qor_api_domain_process(wrong, wrong, e); }},
      {"Language identifier",
       [&](qor_exception* e) { qor_api_language_identification(wrong, "x", 1, buffer, 8, e); }},
      {"Language identifier",
       [&](qor_exception* e) { qor_api_language_identification_section(wrong, "x", 1, e); }},
      {"Filter", [&](qor_exception* e) { qor_api_filter_info(engine, &length, e); }},
      {"Filter", [&](qor_exception* e) { qor_api_filter_process(engine, wrong, e); }},
      {"Result Object", [&](qor_exception* e) { qor_api_filter_process(filter, engine, e); }},
  };
  // Each call must fail with code 1 and a message naming the kind it expected; the entry's index
  // in the table appears in the failure output.
  for (Case const& c : cases) {
    error = zentak_test::sentinel_record();
    c.call(&error);
    EXPECT_EQ(error.code, 1) << c.kind << " #" << (&c - cases);
    EXPECT_EQ(error.message, std::string(c.kind) + " has not been initialized.")
        << " #" << (&c - cases);
  }
  // A null filter or result is no failure there: nothing is filtered.
  error = zentak_test::sentinel_record();
  // With a null filter or a null result, filter_process returns null and leaves code 0.
  EXPECT_EQ(qor_api_filter_process(nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(qor_api_filter_process(filter, nullptr, &error), nullptr);
  EXPECT_EQ(error.code, 0);
  qor_api_dec_ref(filter, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
