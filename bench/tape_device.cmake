if(TARGET tavik_engine)
  tavik_bench(bench_tape_device SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tape_device.cpp DEPS tavik_engine tavik_test_support)
endif()
