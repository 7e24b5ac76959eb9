/*
 * Starts the server program with fork and execv, its output led through a pipe to the caller.
 * Failures after the fork show only as the child's exit status.
 */
#include "server_process.hpp"

#include "test_paths.h"

#include <cstdlib>

#include <unistd.h>

namespace brivane::test {

ServerProcess startServerProgram(const std::string& dataDir, const std::vector<std::string>& args, bool withErrors,
                                 bool (*inChild)())
{
  std::vector<std::string> words{BRIVANE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data-dir", dataDir};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  // execv needs this null at the end. The pointers lead into words, which must not change any
  // more.
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (withErrors)
      ::dup2(out[1], 2);
    ::close(out[0]);
    if (inChild && !inChild())
      ::_exit(126);
    ::setenv("BRIVANE_ARGON2_MEMORY", "19", 1);
    ::setenv("BRIVANE_ARGON2_ITERATIONS", "2", 1);
    ::execv(BRIVANE_SERVER_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // With the parent's write end closed, reading ends when the child exits. The caller closes out
  // and waits for pid.
  return {pid, ::fdopen(out[0], "r")};
}

} // namespace brivane::test
