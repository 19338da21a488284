# The Windows release build makes its programs small: their code optimised
# for size, every function and datum in a section of its own so that the
# linker drops what nothing uses, and no unwind tables or exception support,
# since nothing throws, and no locks around the first use of a function's
# static data (the program has one thread). The test programs link the same libraries; their own
# code is built as before. Each program leaves its link map in
# <build>/maps/, which shows what the C and C++ runtimes still bring in.
#
#   nuv_build_for_size(PROGRAMS... LIBRARIES lib...)

set(NUV_BUILD_FOR_SIZE OFF)
if(NUV_WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(NUV_BUILD_FOR_SIZE ON)
endif()

# Linked into the release programs only (see the file): the test programs
# use the C++ library in full.
set(NUV_RELEASE_RUNTIME_SOURCES)
if(NUV_BUILD_FOR_SIZE)
  set(NUV_RELEASE_RUNTIME_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/win32/runtime/no_exceptions.cpp)
endif()

function(nuv_build_for_size)
  if(NOT NUV_BUILD_FOR_SIZE)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LIBRARIES")
  foreach(target ${arg_UNPARSED_ARGUMENTS} ${arg_LIBRARIES})
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:C,CXX>:-Os;-ffunction-sections;-fdata-sections;-fno-unwind-tables;-fno-asynchronous-unwind-tables>"
      "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>")
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
  foreach(program ${arg_UNPARSED_ARGUMENTS})
    target_link_options(${program} PRIVATE -Wl,--gc-sections "-Wl,-Map=${CMAKE_BINARY_DIR}/maps/${program}.map")
  endforeach()
endfunction()
