tavik_bench(bench_dbf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_dbf.cpp DEPS tavik_dbf tavik_dos)
