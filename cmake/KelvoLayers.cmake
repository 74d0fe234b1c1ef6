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
