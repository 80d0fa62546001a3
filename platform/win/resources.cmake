# tavik_resources(TARGET NAME RCFILE): compiles a resource script and the bitmap, icon
# and cursor files and the #include headers it names (beside the script) into TARGET as
# the module NAME (GetModuleHandle("NAME")).
# Scripts given the same NAME make one module.
set(TAVIK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake CACHE INTERNAL "")
function(tavik_resources target name rcfile)
  get_filename_component(rc ${rcfile} ABSOLUTE)
  get_filename_component(dir ${rc} DIRECTORY)
  file(STRINGS ${rc} lines REGEX "^[ \t]*([A-Za-z0-9_]+[ \t]+(BITMAP|ICON|CURSOR)|#include)[ \t]+\"")
  set(deps ${rc})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" f "${line}")
    if(NOT EXISTS ${dir}/${f})
      string(STRIP "${line}" line)
      message(FATAL_ERROR "${rc}: cannot read ${dir}/${f}, named in: ${line}")
    endif()
    list(APPEND deps ${dir}/${f})
  endforeach()
  # Several scripts may make up one module: each gets its own generated file.
  get_filename_component(script ${rc} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_${script}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRC=${rc} -DOUT=${out} -DNAME=${name} -P ${TAVIK_EMBED_SCRIPT}
    DEPENDS ${deps} ${TAVIK_EMBED_SCRIPT}
    COMMENT "Compiling resources of ${name}")
  target_sources(${target} PRIVATE ${out})
endfunction()
