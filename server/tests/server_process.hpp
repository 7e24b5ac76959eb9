#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace brivane::test {

// The server program (BRIVANE_SERVER_BINARY) as a child process with the
// tests' small argon2 cost, listening on a free port of 127.0.0.1 and
// keeping its data in `dataDir`; `args` follow. Its standard output, and
// with `withErrors` its standard error too, is read from `out`.
struct ServerProcess {
  pid_t pid = -1;
  FILE* out = nullptr;
};
// `inChild` runs in the child before the program starts (to drop privileges
// or lower limits); when it returns false the child ends with status 126.
[[nodiscard]] ServerProcess startServerProgram(const std::string& dataDir, const std::vector<std::string>& args,
                                               bool withErrors, bool (*inChild)() = nullptr);

} // namespace brivane::test
