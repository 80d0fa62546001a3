if(TARGET tavik_cdplayer)
  tavik_bench(bench_cdplayer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cdplayer.cpp DEPS tavik_cdplayer tavik_drivers tavik_host)
endif()
