# Compiled resources: files built into a program as byte arrays, registered with
# zv::compiled_resources at static initialisation.
#
# zv_compiled_resource(<target> FILE <file> NAME <name>)
# zv_compiled_resource(<target> FILE <file> TYPE <type> INDEX <index>)
#   generates a C++ source holding the file's bytes (regenerated when the file changes) and
#   adds it to the target, which must link zv_commons.
set(ZV_COMPILED_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZvCompiledResourceSource.cmake)

function(zv_compiled_resource target)
  cmake_parse_arguments(ARG "" "FILE;NAME;TYPE;INDEX" "" ${ARGN})
  if(ARG_NAME)
    set(key "NAME=${ARG_NAME}")
    set(label ${ARG_NAME})
  elseif(ARG_TYPE AND DEFINED ARG_INDEX)
    set(key "TYPE=${ARG_TYPE};INDEX=${ARG_INDEX}")
    set(label "${ARG_TYPE}_${ARG_INDEX}")
  else()
    message(FATAL_ERROR "zv_compiled_resource(${target}): give NAME, or TYPE and INDEX")
  endif()
  string(MAKE_C_IDENTIFIER "${label}" id)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compiled_resources/${target}_${id}.cpp)
  set(defines -DINPUT=${ARG_FILE} -DOUTPUT=${output})
  foreach(item ${key})
    list(APPEND defines -D${item})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} ${defines} -P ${ZV_COMPILED_RESOURCE_SCRIPT}
    DEPENDS ${ARG_FILE} ${ZV_COMPILED_RESOURCE_SCRIPT}
    COMMENT "Compiled resource ${label}")
  target_sources(${target} PRIVATE ${output})
endfunction()
