# Debian's hardening flags, as dpkg-buildflags gives them for a package build with every
# hardening feature on: stack protector, fortified C library calls, format checks, and a
# read-only relocation table bound at start. The native builds take them, so the programs that
# make test checks are the ones make package ships. The sanitised, fuzzing and cross builds
# leave them out (the sanitisers replace the same checks; MinGW has no such linker options).
option(VERLET_HARDENING "Build with the hardening flags from dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(VERLET_HARDENING AND DPKG_BUILDFLAGS AND NOT VERLET_SANITIZE AND NOT CMAKE_CROSSCOMPILING
   AND NOT EMSCRIPTEN)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses the optimisation and the debugging information.
    list(FILTER flags EXCLUDE REGEX "^-O[0-9s]?$|^-g$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
