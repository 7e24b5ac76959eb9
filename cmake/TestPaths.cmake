# Where the tests find what they start or read: the service's program, the
# desktop program and the test certificates. The absolute paths live in one
# generated source file instead of on the test sources' compile lines, so a
# second checkout (another developer's tree, the CI clone) gets the compiler
# cache's objects for every test source; only this one small file differs.
#
# Qt's test library adds the test's absolute source and build folders to
# every compile line for QFINDTESTDATA, which nothing here uses; the same
# reasoning drops them.
if(TARGET Qt6::Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()

set(_paths_cpp ${CMAKE_BINARY_DIR}/test_paths/test_paths.cpp)
file(GENERATE OUTPUT ${_paths_cpp} CONTENT
"#include \"test_paths.h\"

namespace brivane::testpaths {
const char *certDir() { return \"${PROJECT_SOURCE_DIR}/core/tests/support/certs\"; }
const char *serverBinary() { return \"$<$<TARGET_EXISTS:brivane-server>:$<TARGET_FILE:brivane-server>>\"; }
const char *program() { return \"$<$<TARGET_EXISTS:Brivane>:$<TARGET_FILE:Brivane>>\"; }
} // namespace brivane::testpaths
")
add_library(brivane_test_paths STATIC ${_paths_cpp} ${PROJECT_SOURCE_DIR}/tests/support/test_paths.h)
target_include_directories(brivane_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
