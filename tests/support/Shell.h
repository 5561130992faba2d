#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kalkan::test {

struct Ran {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// A shell command line, its status and everything it printed.
inline Ran shell(const std::string& line) {
  Ran r;
  const std::string cmd = line + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace kalkan::test
