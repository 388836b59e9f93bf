// Runs one piece of work on many threads at once and checks that every
// thread gets what a run on its own gets.

#ifndef ZENTAK_TESTS_SUPPORT_THREADED_RUNS_H_
#define ZENTAK_TESTS_SUPPORT_THREADED_RUNS_H_

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zentak_test {

// Each of `threads` threads calls `run(i)` for `runs` inputs, thread t's
// d-th on input i = (t + d) % expected.size(), so that the threads work on
// different inputs at the same time; every answer must equal expected[i],
// the answer of a run on one thread.
template <class Run>
void expect_same_answers_on_threads(std::vector<std::string> const& expected, Run run,
                                    int threads = 8, int runs = 50) {
  std::vector<std::vector<std::string>> answers(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int d = 0; d < runs; ++d) answers[t].push_back(run((t + d) % expected.size()));
    });
  }
  for (auto& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(answers[t].size(), static_cast<std::size_t>(runs));
    for (int d = 0; d < runs; ++d) {
      EXPECT_EQ(answers[t][d], expected[(t + d) % expected.size()])
          << "thread " << t << " run " << d;
    }
  }
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_THREADED_RUNS_H_
