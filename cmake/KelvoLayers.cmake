# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Each layer is a library that exports only its own headers. A layer's include root holds one
# link, named like its folder, to that folder alone: "link/protocol/frame.h" is found by whatever
# links kelvo_link_protocol and by nothing else, so an include that runs up the layers does not
# compile. (Quoted includes of a file's own folder still resolve beside it, as they must.)
function(kelvo_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  # The include rule checked for every form before the layer builds (see scripts/check-layers).
  if(TARGET kelvo_check_layers)
    add_dependencies(${target} kelvo_check_layers)
  endif()
endfunction()

# A Qt Test program, one test entry per test function: a slow or failing function is seen on its
# own, and ctest spreads them over the cores. The functions are read from the source's
# "private slots:" section (members at class indentation; data functions and fixtures excluded).
function(kelvo_add_qt_tests target source)
  file(READ ${source} text)
  string(FIND "${text}" "private slots:" start)
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n};" stop)
  string(SUBSTRING "${text}" 0 ${stop} text)
  string(REGEX MATCHALL "\n    void [A-Za-z0-9_]+\\(\\)" found "${text}")
  set(names)
  foreach(match IN LISTS found)
    string(REGEX REPLACE "\n    void ([A-Za-z0-9_]+)\\(\\)" "\\1" name "${match}")
    if(name MATCHES "_data$" OR name MATCHES "^(init|cleanup)(TestCase)?$")
      continue()
    endif()
    add_test(NAME ${target}.${name} COMMAND ${target} ${name})
    list(APPEND names ${target}.${name})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(${target}_TESTS ${names} PARENT_SCOPE)
endfunction()
