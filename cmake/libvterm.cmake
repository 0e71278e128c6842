# libvterm 0.3.3, compiled from Debian's source package as a static library of this build, so it carries
# the project's flags: the sanitizers in a sanitizer build, the fuzzer's coverage and the sanitizers in the
# fuzz build. scripts/bootstrap fetches the source (scripts/fetch-libvterm); a configure that finds none
# fetches it the same way.
set(VANTOREL_DEPS_DIR ${CMAKE_SOURCE_DIR}/build/deps CACHE PATH "Where scripts/fetch-libvterm puts libvterm's source")
set(libvterm_dir ${VANTOREL_DEPS_DIR}/libvterm)
if(NOT EXISTS ${libvterm_dir}/.fetched)
  message(STATUS "libvterm: fetching its source into ${VANTOREL_DEPS_DIR}")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-libvterm ${VANTOREL_DEPS_DIR}
                  RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "libvterm's source is missing: run scripts/bootstrap")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${libvterm_dir}/.fetched)

file(GLOB libvterm_sources ${libvterm_dir}/src/*.c)
add_library(vterm STATIC ${libvterm_sources})
target_include_directories(vterm SYSTEM PUBLIC ${libvterm_dir}/include PRIVATE ${libvterm_dir}/src)
set_target_properties(vterm PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
                                       POSITION_INDEPENDENT_CODE ON)
# Its own warnings are its maintainers' business; ours stay on for our code.
target_compile_options(vterm PRIVATE -w)
# libvterm's internal headers, for the one file of the screen model that reads its state.
add_library(vterm_internals INTERFACE)
target_include_directories(vterm_internals SYSTEM INTERFACE ${libvterm_dir}/src)
