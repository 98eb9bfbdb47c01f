# Installs the build BUILD into the scratch prefix PREFIX and checks that
# exactly the files EXPECTED (paths under the prefix, separated by commas)
# were installed, each one non-empty.
#   cmake -D BUILD=<build> -D PREFIX=<dir> -D EXPECTED=bin/a,bin/b -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
file(GLOB_RECURSE found RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "installed: ${found}\nexpected: ${expected}")
endif()
foreach(name IN LISTS expected)
  file(SIZE ${PREFIX}/${name} size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${name} is empty")
  endif()
endforeach()
message("installed ${found}")
