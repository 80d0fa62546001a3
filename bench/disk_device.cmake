if(TARGET tavik_engine)
  tavik_bench(bench_disk_device SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_disk_device.cpp DEPS tavik_engine)
endif()
