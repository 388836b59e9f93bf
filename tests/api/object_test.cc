/*
 * Tests qor::api::Object reference counting through Probe, a subclass that counts its
 * destructions. The count starts at one and add_ref and release move it. The release that reaches
 * zero destroys the object exactly once, also when eight threads add and release references
 * concurrently.
 */
#include "api/object.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Probe : public qor::api::Object {
 public:
  explicit Probe(int* destructions)
      : Object(qor::api::HandleKind::filter), destructions_(destructions) {}
  ~Probe() override { ++*destructions_; }

 private:
  int* destructions_;
};

TEST(ApiObjectTest, CountStartsAtOneAndTheLastReleaseDestroys) {
  int destructions = 0;
  auto* probe = new Probe(&destructions);
  qor_object const* handle = probe;
  EXPECT_EQ(handle->reference_count, 1);
  probe->add_ref();
  EXPECT_EQ(handle->reference_count, 2);
  probe->release();
  EXPECT_EQ(destructions, 0);
  EXPECT_EQ(handle->reference_count, 1);
  probe->release();
  EXPECT_EQ(destructions, 1);
}

TEST(ApiObjectThreadsTest, SharedHandleIsDestroyedOnce) {
  int destructions = 0;
  auto* probe = new Probe(&destructions);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Main takes each thread's reference before starting that thread, so the count cannot reach
    // zero while threads still run. Main's own first reference is released last.
    probe->add_ref();
    threads.emplace_back([probe] {
      for (int i = 0; i < 10000; ++i) {
        probe->add_ref();
        probe->release();
      }
      probe->release();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(destructions, 0);
  probe->release();
  EXPECT_EQ(destructions, 1);
}

}  // namespace
