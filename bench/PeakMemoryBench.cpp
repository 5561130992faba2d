#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// The high-water mark of resident memory (VmHWM, kB) of a process still alive.
long residentHighWater(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = -1;
  while (status >> key) {
    if (key == "VmHWM:") status >> kb;
    status.ignore(1 << 10, '\n');
  }
  return kb;
}

// Runs the command to its end and returns its peak resident memory in kB (-1 when it did
// not end cleanly). The peak is read as the process is about to exit, stopped there by
// tracing it: a child's own rusage would also count the memory of the benchmark it was
// forked from.
long peakOf(std::vector<std::string> line) {
  std::vector<char*> argv;
  for (auto& a : line) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  long peak = -1;
  int status = 0;
  bool first = true;
  while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int signal = 0;
    if (first) {  // stopped at the exec
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
      first = false;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = residentHighWater(pid);
    } else {
      signal = WSTOPSIG(status);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

// The peak resident memory of the real command, as a player starts it: the libraries it
// maps and what it holds at its fullest. A fresh save folder for each run.
void BM_CommandPeakMemory(benchmark::State& state, std::vector<std::string> args) {
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("kalkan-bench-rss-" + std::to_string(::getpid()));
  std::vector<std::string> line = {KALKAN_BINARY};
  line.insert(line.end(), args.begin(), args.end());
  if (args.front() != "--help") line.insert(line.end(), {"--save-dir", save.string()});
  long peakKb = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(save);
    const long kb = peakOf(line);
    if (kb < 0) {
      state.SkipWithError("the command did not run to a clean end");
      break;
    }
    peakKb = std::max(peakKb, kb);
  }
  std::filesystem::remove_all(save);
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK_CAPTURE(BM_CommandPeakMemory, Level30Autopilot, std::vector<std::string>{"play", "--scene", "Level30", "--autopilot"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandPeakMemory, Help, std::vector<std::string>{"--help"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
