tavik_bench(bench_request_road SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_request_road.cpp
            DEPS tavik_scsi tavik_test_support)
