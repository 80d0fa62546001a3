if(TARGET tavik_drvsetup)
  tavik_bench(bench_gantry SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_gantry.cpp DEPS tavik_drvsetup)
endif()
