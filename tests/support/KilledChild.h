#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kalkan::test {

// Runs `body(reportFd)` in a child process that writes one int32 to the pipe after each
// unit of work it has finished. Waits for the first report when `waitFirst` (so the kill
// lands among the work on a loaded machine), kills the child with SIGKILL after `delay`,
// and leaves every report it wrote in `reports`, last one last.
inline void runAndKill(const std::function<void(int reportFd)>& body, bool waitFirst,
                       std::chrono::microseconds delay, std::vector<std::int32_t>& reports) {
  reports.clear();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::int32_t r = 0;
  if (waitFirst && ::read(fds[0], &r, sizeof r) == sizeof r) reports.push_back(r);
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  const pid_t waited = ::waitpid(child, &status, 0);
  while (::read(fds[0], &r, sizeof r) == sizeof r) reports.push_back(r);
  ::close(fds[0]);
  ASSERT_EQ(waited, child);
  ASSERT_TRUE(WIFSIGNALED(status));
}

}  // namespace kalkan::test
