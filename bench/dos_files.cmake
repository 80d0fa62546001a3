tavik_bench(bench_dos_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_dos_files.cpp DEPS tavik_dos)
