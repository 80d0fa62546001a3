tavik_bench(bench_scsi_device SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_scsi_device.cpp
            DEPS tavik_scsi tavik_test_support)
