#pragma once

// Paths of this build tree that the tests need, compiled once into
// brivane_test_paths (see cmake/TestPaths.cmake). An empty text means the
// build has no such target.
namespace brivane::testpaths {
[[nodiscard]] const char *certDir();
[[nodiscard]] const char *serverBinary();
[[nodiscard]] const char *program();
} // namespace brivane::testpaths
