# The font configuration of the tests: ${CMAKE_BINARY_DIR}/test-fonts/fonts.conf, which ctest gives every test
# as FONTCONFIG_FILE (vantorel_test_environment). It names the font files the font packages of scripts/bootstrap
# hold (asked of dpkg), the rules those packages enable and the rules Debian's fontconfig enables on a fresh
# install, so a font or font setting a machine has besides cannot move a glyph in a reference picture.

# The rules of Debian's fontconfig that a fresh install enables in /etc/fonts/conf.d: a machine's choices
# (dpkg-reconfigure fontconfig-config), /etc/fonts/local.conf and the user's own configuration stay out.
set(vantorel_test_font_stock_rules
  10-hinting-slight.conf 10-scale-bitmap-fonts.conf 10-yes-antialias.conf 11-lcdfilter-default.conf
  20-unhint-small-vera.conf 30-metric-aliases.conf 40-nonlatin.conf 45-generic.conf 45-latin.conf 48-spacing.conf
  49-sansserif.conf 60-generic.conf 60-latin.conf 65-fonts-persian.conf 65-nonlatin.conf 69-unifont.conf
  70-no-bitmaps.conf 80-delicious.conf 90-synthetic.conf)

function(vantorel_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(vantorel_write_test_fonts_conf)
  set(bootstrap ${CMAKE_SOURCE_DIR}/scripts/bootstrap)
  set(template ${CMAKE_SOURCE_DIR}/cmake/test-fonts.conf.in)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bootstrap} ${template})

  # The font packages are the fonts-* names in bootstrap's package list.
  file(READ ${bootstrap} script)
  string(REGEX MATCH "\npackages=\\(([^)]*)\\)" listing "${script}")
  string(REGEX MATCHALL "fonts-[a-z0-9.+-]+" packages "${CMAKE_MATCH_1}")
  if(NOT packages)
    message(FATAL_ERROR "scripts/bootstrap names no fonts-* package in its package list")
  endif()
  find_program(DPKG_QUERY_PROGRAM dpkg-query REQUIRED)

  set(files "")
  set(rules "")
  foreach(package IN LISTS packages)
    execute_process(COMMAND ${DPKG_QUERY_PROGRAM} -L ${package}
                    OUTPUT_VARIABLE owned ERROR_VARIABLE why RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "The tests draw with the font package ${package}, which is not installed "
                          "(run scripts/bootstrap): ${why}")
    endif()
    string(REPLACE "\n" ";" owned "${owned}")
    foreach(path IN LISTS owned)
      if(path MATCHES "^/usr/share/fonts/.*\\.([Tt][Tt][FfCc]|[Oo][Tt][FfCc])$" AND EXISTS ${path})
        list(APPEND files ${path})
      elseif(path MATCHES "^/etc/fonts/conf\\.d/.*\\.conf$")
        list(APPEND rules ${path})
      endif()
    endforeach()
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "The font packages ${packages} hold no font file below /usr/share/fonts")
  endif()
  foreach(name IN LISTS vantorel_test_font_stock_rules)
    list(APPEND rules /usr/share/fontconfig/conf.avail/${name})
  endforeach()

  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(folders "")
  set(test_font_files "")
  foreach(path IN LISTS files)
    get_filename_component(folder ${path} DIRECTORY)
    list(APPEND folders ${folder})
    vantorel_xml_escape(escaped "${path}")
    string(APPEND test_font_files "      <glob>${escaped}</glob>\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(test_font_folders "")
  foreach(folder IN LISTS folders)
    vantorel_xml_escape(escaped "${folder}")
    string(APPEND test_font_folders "  <dir>${escaped}</dir>\n")
  endforeach()

  # The rules are read in the order of their names, as fontconfig reads conf.d.
  set(keyed "")
  foreach(path IN LISTS rules)
    get_filename_component(name ${path} NAME)
    list(APPEND keyed "${name}|${path}")
  endforeach()
  list(SORT keyed)
  set(test_font_rules "")
  foreach(entry IN LISTS keyed)
    string(REGEX REPLACE "^[^|]*\\|" "" path "${entry}")
    vantorel_xml_escape(escaped "${path}")
    string(APPEND test_font_rules "  <include ignore_missing=\"yes\">${escaped}</include>\n")
  endforeach()

  foreach(part test_font_folders test_font_files test_font_rules)
    string(REGEX REPLACE "\n$" "" ${part} "${${part}}")
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/test-fonts)
  vantorel_xml_escape(test_font_cache "${folder}/cache")
  configure_file(${template} ${folder}/fonts.conf @ONLY)
  set(VANTOREL_TEST_FONTS_CONF ${folder}/fonts.conf PARENT_SCOPE)

  # The first tests would each scan every font file at once; the cache is written here instead.
  find_program(FC_CACHE_PROGRAM fc-cache)
  if(FC_CACHE_PROGRAM)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${folder}/fonts.conf ${FC_CACHE_PROGRAM}
                    RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()

vantorel_write_test_fonts_conf()
