if(TARGET tavik_backup_frame)
  tavik_bench(bench_stowby SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_stowby.cpp DEPS tavik_backup_frame tavik_host tavik_test_support)
  stowby_resources(bench_stowby STOWBY ${TAVIK_STOWBY_RC})
endif()
