tavik_bench(bench_tape SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tape.cpp DEPS tavik_scsi tavik_test_support)
