if(TARGET tavik_marker)
  tavik_bench(bench_marker SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_marker.cpp DEPS tavik_marker)
endif()
