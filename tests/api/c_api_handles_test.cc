// Reference counts of C API handles and the runtime objects behind them,
// seen through a weak pointer to the engine that get_engine returns.

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/handles.h"
#include "api/runtime_objects.h"
#include "document/blackboard.h"
#include "domain/concept_filter.h"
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
    qor::Engine* const engine = get_engine(handle);
    EXPECT_NE(engine, nullptr);
    return engine != nullptr ? engine->weak_from_this() : std::weak_ptr<qor::Engine>();
  }

  CApiRoot root_;
};

TEST_F(CApiHandlesTest, TheLastReleaseDestroys) {
  qor_object* const once = root_.engine();
  std::weak_ptr<qor::Engine> const first = watch(once);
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
  qor_exception error = zentak_test::sentinel_record(7);
  EXPECT_EQ(qor_api_construct(handle, &error), handle);
  EXPECT_EQ(handle->reference_count, 1);
  EXPECT_EQ(qor_api_construct(nullptr, &error), nullptr);
  EXPECT_EQ(error.code, 7) << "never written";
  qor_api_dec_ref(handle, &error);
  EXPECT_TRUE(engine.expired());
  qor_api_add_ref(nullptr, &error);
  qor_api_dec_ref(nullptr, &error);
  EXPECT_EQ(error.code, 7);
}

TEST_F(CApiHandlesTest, RuntimeObjectsOnlyForTheirOwnKind) {
  qor_object* const engine = root_.engine();
  auto* const filter = new qor::Filter("Person");
  EXPECT_EQ(get_engine(nullptr), nullptr);
  EXPECT_EQ(get_engine(filter), nullptr);
  EXPECT_EQ(get_blackboard(engine), nullptr);
  EXPECT_EQ(get_blackboard(nullptr), nullptr);
  EXPECT_EQ(get_domain(engine), nullptr);

  // A result handle over a document of the tiny language.
  qor::Engine& runtime = *get_engine(engine);
  auto const analyzer_options = qor::convert_string_to_api_options(R"({"language":"tiny"})");
  qor::api::Analyzer analyzer(runtime.shared_from_this(),
                              runtime.get_language_module(analyzer_options), analyzer_options);
  auto* const result = new qor::api::Blackboard(&analyzer, nullptr, "", 0);
  std::weak_ptr<qor::Blackboard> const document = result->get();
  EXPECT_EQ(get_blackboard(result), result->get().get());
  EXPECT_EQ(get_engine(result), nullptr);

  // The same failure for a missing handle and for one of another kind.
  for (qor_object* wrong : {static_cast<qor_object*>(nullptr), static_cast<qor_object*>(filter),
                            static_cast<qor_object*>(result)}) {
    qor_exception error = zentak_test::sentinel_record();
    char buffer[8] = "#######";
    EXPECT_EQ(qor_api_engine_property(wrong, "x", 1, buffer, sizeof buffer, &error), 0u);
    EXPECT_EQ(error.code, 1);
    EXPECT_STREQ(error.message, "Engine has not been initialized.");
    EXPECT_STREQ(buffer, "#######");
  }

  qor_api_dec_ref(result, nullptr);
  EXPECT_TRUE(document.expired());
  qor_api_dec_ref(filter, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

class CApiHandlesThreadsTest : public CApiHandlesTest {};

TEST_F(CApiHandlesThreadsTest, SharedHandleIsDestroyedOnceByItsCreator) {
  qor_object* const handle = root_.engine();
  std::weak_ptr<qor::Engine> const engine = watch(handle);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([handle] {
      for (int i = 0; i < 100000; ++i) {
        qor_api_add_ref(handle, nullptr);
        qor_api_dec_ref(handle, nullptr);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(handle->reference_count, 1);
  EXPECT_FALSE(engine.expired());
  qor_api_dec_ref(handle, nullptr);
  EXPECT_TRUE(engine.expired());
}

}  // namespace
