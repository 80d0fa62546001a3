if(TARGET tavik_backup_ui)
  tavik_bench(bench_backup_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_backup_ui.cpp DEPS tavik_backup_ui tavik_host tavik_test_support)
  stowby_resources(bench_backup_ui STOWBY)
endif()
