if(TARGET tavik_engine)
  tavik_bench(bench_engine_foundations SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_engine_foundations.cpp DEPS tavik_engine)
endif()
