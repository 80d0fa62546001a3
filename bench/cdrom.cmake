tavik_bench(bench_cdrom SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cdrom.cpp DEPS tavik_scsi tavik_drivers)
