tavik_bench(bench_aspi_manager SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_aspi_manager.cpp
            DEPS tavik_scsibus tavik_test_support)
