# vantorel_check_platform_includes()
# The operating-system layer sits below every library: no file under platform/ may include a public header of
# a component under libs/. Fails the configure step, naming each offending line, when one does.
function(vantorel_check_platform_includes)
  file(GLOB library_header_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/libs/*/include/*)
  set(names "")
  foreach(dir IN LISTS library_header_dirs)
    if(IS_DIRECTORY ${dir})
      get_filename_component(name ${dir} NAME)
      list(APPEND names ${name})
    endif()
  endforeach()
  if(NOT names)
    return()
  endif()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "|" alternatives)
  set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})/")

  file(GLOB_RECURSE platform_files CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/*.hpp ${CMAKE_SOURCE_DIR}/platform/*.cpp
    ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.c)
  set(offences "")
  foreach(path IN LISTS platform_files)
    file(STRINGS ${path} lines REGEX "${include_pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      string(STRIP "${line}" line)
      string(APPEND offences "\n  ${relative}: ${line}")
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "platform/ must not include headers of libs/ (move what both need to platform/base):"
                        "${offences}")
  endif()
endfunction()

# vantorel_check_area_includes()
# The area folders of the libraries and of the application include each other without a cycle
# (scripts/area-includes, also the ctest AreaIncludes). Prints the area graphs and fails the configure step on a
# cycle, naming one include of each step of it.
function(vantorel_check_area_includes)
  find_program(PYTHON3_PROGRAM python3 REQUIRED)
  execute_process(COMMAND ${PYTHON3_PROGRAM} ${CMAKE_SOURCE_DIR}/scripts/area-includes ${CMAKE_SOURCE_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE graphs ERROR_VARIABLE faults)
  string(STRIP "${graphs}" graphs)
  message(STATUS "Area includes:\n${graphs}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Areas include each other in a cycle, or a file lies outside the area folders:\n${faults}")
  endif()
endfunction()
