if(TARGET tavik_tools_frame)
  tavik_bench(bench_tools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tools.cpp
              DEPS tavik_tools_frame tavik_host tavik_test_support)
  probix_resources(bench_tools)
endif()
