#pragma once
// A command killed with SIGKILL at each file call of it in turn, each time in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "dosio/dos.h"

namespace kobr::test {

// Sees the file layer of the command before it is used: the command's test seam.
using FileLayerHook = std::function<void(Dos&)>;

// For stopAt = 0, 1, ...: `prepare()` sets the files up; `command(hook)` runs in a child, whose
// file layer `hook` makes stop before its file call stopAt, and the child is killed there with
// SIGKILL; `check(stopAt, stopped)` then looks at what was left (stopped false: the run
// finished before reaching stopAt). Ends with the first run that finishes, or after `limit`
// runs. Returns the number of file calls killed at, or -1 when no run finished.
inline int killAtEveryFileCall(const std::function<void()>& prepare, const std::function<int(const FileLayerHook&)>& command,
                               const std::function<void(int stopAt, bool stopped)>& check, int limit = 200) {
  for (int stopAt = 0; stopAt < limit; ++stopAt) {
    prepare();
    int ready[2];
    if (pipe(ready) != 0) {
      ADD_FAILURE() << "no pipe";
      return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "no child";
      return -1;
    }
    if (pid == 0) {
      close(ready[0]);
      const int status = command([&](Dos& dos) {
        dos.setFaultHook([&](int n, const char*) {
          if (n == stopAt) {
            (void)!::write(ready[1], "x", 1);
            for (;;) pause();
          }
          return 0;
        });
      });
      _exit(status);
    }
    close(ready[1]);
    char c;
    const bool stopped = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    check(stopAt, stopped);
    if (!stopped) return stopAt;
  }
  return -1;
}

}  // namespace kobr::test
