#pragma once
// Runs a shell command line built only from test-owned paths; its stderr joins its stdout.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace kobr::test {

struct CommandResult {
  int status = -1;
  std::string out;
};

inline CommandResult runCommand(const std::string& cmd) {
  CommandResult r;
  FILE* p = popen(("{ " + cmd + " ; } 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline bool haveCommand(const std::string& tool) { return runCommand("command -v " + tool + " >/dev/null").status == 0; }

}  // namespace kobr::test
