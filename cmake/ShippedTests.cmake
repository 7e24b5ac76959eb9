# The tests that also run against the optimised builds: the release build
# that run.sh and the packages ship, and the same optimisation with the
# sanitizers. They are the window journeys and screens, the client's network
# tests and the end-to-end tests, i.e. everything that exercises the program
# as a user runs it. `ctest -L shipped` runs them; the target `shipped_tests`
# builds just them (and what they start), so the optimised trees need not
# build the server's unit tests or the benchmarks.
function(brivane_shipped_test target test)
  set_property(TEST ${test} APPEND PROPERTY LABELS shipped)
  set_property(GLOBAL APPEND PROPERTY BRIVANE_SHIPPED_TEST_TARGETS ${target})
endfunction()

# The client's network tests (the transport, the REST client and the end-to-end
# run against brivane-server): label "network", target `network_tests`. The
# optimised sanitizer build runs these: they are where a body, a reply or a
# task outlives what holds it, and they build without the screens.
function(brivane_network_test target test)
  brivane_shipped_test(${target} ${test})
  set_property(TEST ${test} APPEND PROPERTY LABELS network)
  set_property(GLOBAL APPEND PROPERTY BRIVANE_NETWORK_TEST_TARGETS ${target})
endfunction()

function(brivane_add_shipped_tests_target)
  get_property(targets GLOBAL PROPERTY BRIVANE_SHIPPED_TEST_TARGETS)
  add_custom_target(shipped_tests)
  if(targets)
    add_dependencies(shipped_tests ${targets})
  endif()
  foreach(product Brivane brivane-server)
    if(TARGET ${product})
      add_dependencies(shipped_tests ${product})
    endif()
  endforeach()
  get_property(network GLOBAL PROPERTY BRIVANE_NETWORK_TEST_TARGETS)
  add_custom_target(network_tests)
  if(network)
    add_dependencies(network_tests ${network})
  endif()
  if(TARGET brivane-server)
    add_dependencies(network_tests brivane-server)
  endif()
endfunction()
