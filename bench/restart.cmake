if(TARGET tavik_restart)
  tavik_bench(bench_restart SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_restart.cpp DEPS tavik_restart)
endif()
