tavik_bench(bench_optical SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_optical.cpp DEPS tavik_scsi tavik_drivers)
