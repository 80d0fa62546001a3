if(TARGET tavik_engine)
  tavik_bench(bench_backup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_backup.cpp DEPS tavik_engine tavik_test_support)
endif()
