# Run as a test (cmake -DSOURCE=<tree> -DBUILD=<scratch folder> [-DFOUND_IN=<build tree>]
# -P CheckOneMakerPerFile.cmake): configures the project with the Makefile generator and checks
# that every file a rule makes is made by one target only. A file that two targets both know how
# to make is made twice in a parallel build, each run writing over the other (Ninja refuses such
# a build; make does not).
if(NOT SOURCE OR NOT BUILD)
  message(FATAL_ERROR "give -DSOURCE=<source tree> -DBUILD=<scratch build folder>")
endif()
file(REMOVE_RECURSE ${BUILD})

# With FOUND_IN, what that build tree has already found is reused: its compilers (the files in
# which CMake keeps what it learnt of them) and the libraries, programs and system checks in
# its cache. Finding them all again takes most of the time of a configure and changes no rule.
# The project's own settings (ZV_*) and the build type and flags (CMAKE_*) keep their defaults.
set(seed_option "")
if(FOUND_IN)
  set(compilers ${FOUND_IN}/CMakeFiles/${CMAKE_VERSION})
  if(EXISTS ${compilers}/CMakeSystem.cmake)
    file(COPY ${compilers} DESTINATION ${BUILD}/CMakeFiles FILES_MATCHING PATTERN "CMake*.cmake")
  endif()
  file(STRINGS ${FOUND_IN}/CMakeCache.txt entries REGEX "^[A-Za-z_][^:]*:[A-Z]+=")
  set(seed "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^:]+):([A-Z]+)=(.*)$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(value "${CMAKE_MATCH_3}")
    # CMAKE_HAVE_* and CMAKE_LIB_* are results of system checks; CMAKE_PLATFORM_INFO_INITIALIZED
    # lets CMake take the copied compiler files as they are. STATIC entries belong to the tree.
    if(type STREQUAL "STATIC" OR name MATCHES "-ADVANCED$|^ZV_" OR
       (name MATCHES "^CMAKE_" AND NOT name MATCHES "^CMAKE_(HAVE|LIB)_|^CMAKE_PLATFORM_INFO_INITIALIZED$"))
      continue()
    endif()
    string(APPEND seed "set(${name} [==[${value}]==] CACHE ${type} \"\")\n")
  endforeach()
  file(WRITE ${BUILD}/found.cmake "${seed}")
  set(seed_option -C ${BUILD}/found.cmake)
endif()

execute_process(COMMAND ${CMAKE_COMMAND} ${seed_option} -S ${SOURCE} -B ${BUILD} -G "Unix Makefiles" -DZV_TESTS=ON
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with the Makefile generator failed:\n${errors}")
endif()

# In a target's build.make a rule that makes a file reads "<file>: <inputs>", and its first
# command announces it with cmake_echo_color (compiling, linking, custom commands alike).
file(GLOB_RECURSE makefiles ${BUILD}/*/build.make)
set(seen "")
set(duplicates "")
foreach(makefile ${makefiles})
  file(STRINGS ${makefile} lines)
  set(previous "")
  foreach(line IN LISTS lines)
    if(line MATCHES "cmake_echo_color" AND previous MATCHES "^([^ \t#][^:]*): ")
      set(made ${CMAKE_MATCH_1})
      string(MAKE_C_IDENTIFIER "${made}" key)
      if(DEFINED maker_${key})
        list(APPEND duplicates "${made}: ${maker_${key}} and ${makefile}")
      else()
        set(maker_${key} ${makefile})
        list(APPEND seen ${made})
      endif()
    endif()
    set(previous "${line}")
  endforeach()
endforeach()
list(LENGTH seen count)
file(REMOVE_RECURSE ${BUILD})
if(count EQUAL 0)
  message(FATAL_ERROR "no rule found: the check no longer reads the generated makefiles")
endif()
if(duplicates)
  list(JOIN duplicates "\n" text)
  message(FATAL_ERROR "files made by more than one target:\n${text}")
endif()
message(STATUS "${count} generated files, each made by one target")
