if(TARGET tavik_tools_optical)
  tavik_bench(bench_optical_tools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_optical_tools.cpp
              DEPS tavik_tools_optical tavik_host tavik_test_support)
  probix_resources(bench_optical_tools)
endif()
