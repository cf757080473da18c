# Application bundles: an executable target laid out the way the system's bundle rules expect
#   <bin>/<NAME>.app/Contents/Info.plist
#   <bin>/<NAME>.app/Contents/MacOS/<executable>
#   <bin>/<NAME>.app/Contents/Resources/...
#
# zv_bundle(<target> NAME <name> IDENTIFIER <id> VERSION <x.y.z> [BUILD_VERSION <n>]
#           [DEVELOPMENT_REGION <lproj name>])
# zv_bundle_resource(<target> SOURCE <file> DESTINATION <path inside Contents/Resources>
#                    [PRODUCED_BY <target that makes the file>])
#   copies a file into the bundle whenever it changes. A file the build makes names the target
#   that makes it: depending on the file itself would make the Makefile generators copy the
#   maker's rule into the copying target too, so that both run it at once onto one output.
set(ZV_BUNDLE_INFO_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/ZvBundleInfo.plist.in)

function(zv_bundle target)
  cmake_parse_arguments(ARG "" "NAME;IDENTIFIER;VERSION;BUILD_VERSION;DEVELOPMENT_REGION" "" ${ARGN})
  foreach(required NAME IDENTIFIER VERSION)
    if(NOT ARG_${required})
      message(FATAL_ERROR "zv_bundle(${target}): ${required} is required")
    endif()
  endforeach()
  if(NOT ARG_BUILD_VERSION)
    set(ARG_BUILD_VERSION ${ARG_VERSION})
  endif()
  if(NOT ARG_DEVELOPMENT_REGION)
    set(ARG_DEVELOPMENT_REGION ENG)
  endif()

  set(contents ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${ARG_NAME}.app/Contents)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${contents}/MacOS
    ZV_BUNDLE_CONTENTS ${contents})

  set(BUNDLE_NAME ${ARG_NAME})
  set(BUNDLE_IDENTIFIER ${ARG_IDENTIFIER})
  set(BUNDLE_VERSION ${ARG_VERSION})
  set(BUNDLE_BUILD_VERSION ${ARG_BUILD_VERSION})
  set(BUNDLE_DEVELOPMENT_REGION ${ARG_DEVELOPMENT_REGION})
  set(BUNDLE_EXECUTABLE $<TARGET_FILE_NAME:${target}>)
  configure_file(${ZV_BUNDLE_INFO_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist.in @ONLY)
  file(GENERATE OUTPUT ${contents}/Info.plist INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist.in)
  file(MAKE_DIRECTORY ${contents}/Resources)
endfunction()

function(zv_bundle_resource target)
  cmake_parse_arguments(ARG "" "SOURCE;DESTINATION;PRODUCED_BY" "" ${ARGN})
  get_target_property(contents ${target} ZV_BUNDLE_CONTENTS)
  if(NOT contents)
    message(FATAL_ERROR "zv_bundle_resource(${target}): call zv_bundle(${target} ...) first")
  endif()
  set(output ${contents}/Resources/${ARG_DESTINATION})
  string(MAKE_C_IDENTIFIER "${target}_${ARG_DESTINATION}" resource_target)
  if(ARG_PRODUCED_BY)
    # Runs after the maker on every build; copy_if_different leaves an unchanged copy alone.
    add_custom_target(${resource_target}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_SOURCE} ${output}
      BYPRODUCTS ${output}
      COMMENT "Bundle resource ${ARG_DESTINATION}")
    add_dependencies(${resource_target} ${ARG_PRODUCED_BY})
  else()
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_SOURCE} ${output}
      DEPENDS ${ARG_SOURCE}
      COMMENT "Bundle resource ${ARG_DESTINATION}")
    add_custom_target(${resource_target} DEPENDS ${output})
  endif()
  add_dependencies(${target} ${resource_target})
endfunction()
