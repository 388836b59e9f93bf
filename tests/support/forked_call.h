// A call run in a child process of its own, so that a call that kills its
// process (SIGBUS in the dynamic loader, say) fails the test that made it
// instead of ending the test program. The child hands back the text the
// call returns and leaves with _exit, so that nothing of the parent (its
// temporary folders, its leak check) is run again in it. Test assertions in
// the call are lost with the child: return what is to be checked.
//
//   ForkedCall const run = forked_call([&] { return error_text(); });
//   ASSERT_TRUE(run.returned) << run.ending;
//   EXPECT_EQ(run.text, ...);

#ifndef ZENTAK_TESTS_SUPPORT_FORKED_CALL_H_
#define ZENTAK_TESTS_SUPPORT_FORKED_CALL_H_

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace zentak_test {

struct ForkedCall {
  // Whether the call returned; its text is then `text`.
  bool returned = false;
  // How the child ended otherwise: "killed by signal 7 (Bus error)", ...
  std::string ending;
  std::string text;
};

inline ForkedCall forked_call(std::function<std::string()> const& call) {
  ForkedCall run;
  int ends[2];
  if (::pipe(ends) != 0) {
    run.ending = std::string("no pipe: ") + std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);
  pid_t const child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    int code = 0;
    std::string text;
    try {
      text = call();
    } catch (std::exception const& error) {
      text = std::string("exception: ") + error.what();
      code = 2;
    }
    for (std::size_t put = 0; put < text.size();) {
      ssize_t const wrote = ::write(ends[1], text.data() + put, text.size() - put);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) ::_exit(3);
      put += static_cast<std::size_t>(wrote);
    }
    ::_exit(code);
  }
  ::close(ends[1]);
  if (child < 0) {
    run.ending = std::string("no child: ") + std::strerror(errno);
    ::close(ends[0]);
    return run;
  }
  char buffer[4096];
  for (;;) {
    ssize_t const got = ::read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.returned = true;
  } else if (WIFSIGNALED(status)) {
    run.ending = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                 ::strsignal(WTERMSIG(status)) + ")";
  } else {
    run.ending = "exited with " + std::to_string(WEXITSTATUS(status)) + ": " + run.text;
  }
  return run;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_FORKED_CALL_H_
