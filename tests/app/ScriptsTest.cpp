#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// scripts/deps.sh on a machine missing packages, with a package manager that talks a lot:
// its output goes to the log, standard output stays the game's, and one line on standard
// error says where the log is (its end too, when the install fails).
TEST(Scripts, DepsSendsThePackageManagersOutputToALogAndSaysWhere) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing install" : "install");
    kalkan::test::TempDir d;
    d.write("bin/dpkg-query", "#!/bin/sh\nexit 1\n");  // nothing is installed
    d.write("bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
    d.write("bin/apt-get", std::string("#!/bin/sh\nfor i in $(seq 430); do echo \"apt line $i\"; done\n") +
                               (fails ? "echo 'E: no such package' >&2; exit 100\n" : "exit 0\n"));
    for (const char* tool : {"dpkg-query", "sudo", "apt-get"})
      fs::permissions(d.path / "bin" / tool, fs::perms::owner_all);
    const fs::path log = d.path / "deps.log";
    const std::string cmd = "PATH='" + (d.path / "bin").string() + "':\"$PATH\" KALKAN_DEPS_LOG='" + log.string() +
                            "' bash '" + KALKAN_SOURCE_DIR + "/scripts/deps.sh' >'" + (d.path / "out").string() +
                            "' 2>'" + (d.path / "err").string() + "'";
    const int st = std::system(cmd.c_str());
    EXPECT_EQ(st == 0, !fails);
    const std::string out = slurp(d.path / "out"), err = slurp(d.path / "err");
    EXPECT_EQ(out, "");
    EXPECT_NE(slurp(log).find("apt line 430"), std::string::npos);
    EXPECT_NE(err.find("the package manager's output is in " + log.string() + "\n"), std::string::npos) << err;
    if (fails) {
      EXPECT_NE(err.find("installing the packages failed; the end of " + log.string()), std::string::npos) << err;
      EXPECT_NE(err.find("E: no such package"), std::string::npos) << err;
      EXPECT_EQ(err.find("apt line 400\n"), std::string::npos) << "only the end of the log";
    } else {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

}  // namespace
