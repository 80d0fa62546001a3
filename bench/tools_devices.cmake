if(TARGET tavik_tools_devices)
  tavik_bench(bench_tools_devices SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tools_devices.cpp
              DEPS tavik_tools_devices tavik_host tavik_test_support)
  probix_resources(bench_tools_devices)
endif()
