# Installs the build into a fresh temporary prefix and builds and runs the C
# client (client.c) against it twice: as the README builds it, with the flags
# of `pkg-config --cflags --libs zentak` alone and a run path, and as a CMake
# project (consumer/) through find_package(zentak) and zentak::zentak. The CMake project also builds the
# C++ client of the class wrapper (client.cc), which runs over a copy of the
# tiny installation's resource folder.
#
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -DCC=<C compiler>
#         -DCXX=<C++ compiler> -DTINY_DAPSET=<tiny dapset folder>
#         -DGENERATOR=<generator> -P install_test.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS BUILD_DIR WORK_DIR CC CXX TINY_DAPSET GENERATOR)
  if(NOT ${variable})
    message(FATAL_ERROR "install_test.cmake needs -D${variable}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "Failed (${result}): ${command}\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
file(REAL_PATH "${prefix}" root)

foreach(path IN ITEMS lib/libzentak.so bin/zentak_lexicon include/zentak/api.h include/zentak/exception.h
                      include/zentak/plugin.h include/zentak/plugin_api.h
                      include/zentak/common.h include/zentak/engine.h include/zentak/analyzer.h
                      include/zentak/domain.h include/zentak/compiler.h
                      include/zentak/raw_ptr_list.h include/zentak/string_split.h
                      lib/pkgconfig/zentak.pc
                      lib/cmake/zentak/zentakConfig.cmake
                      lib/cmake/zentak/zentakConfigVersion.cmake
                      lib/cmake/zentak/zentakTargets.cmake)
  if(NOT EXISTS "${root}/${path}")
    message(FATAL_ERROR "Not installed: ${path}")
  endif()
endforeach()
foreach(folder IN ITEMS dapset dapset/zentak)
  if(NOT IS_DIRECTORY "${root}/${folder}")
    message(FATAL_ERROR "Not installed: the folder ${folder}")
  endif()
endforeach()
file(GLOB versions RELATIVE "${root}/lib" "${root}/lib/libzentak.so.*")
list(LENGTH versions version_count)
if(NOT version_count EQUAL 2)
  message(FATAL_ERROR "Expected the soname link and the versioned library in lib/: ${versions}")
endif()

# The client runs without any setting that names a root: it must find the
# installation from the library's place.
set(clean_env "${CMAKE_COMMAND}" -E env --unset=ZENTAK_ROOT --unset=ZENTAK_DAPSET
    --unset=ZENTAK_PLUGIN_DIR)

# pkg-config.
find_program(PKG_CONFIG pkg-config REQUIRED)
run("${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${root}/lib/pkgconfig"
    "${PKG_CONFIG}" --cflags --libs zentak)
string(STRIP "${run_output}" pkg_flags)
separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
set(client "${WORK_DIR}/pkg-config-client")
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/client.c" ABSOLUTE)
run("${CC}" -std=c11 -Wall -Wextra -pedantic -Werror "${source}" ${pkg_flags}
    "-Wl,-rpath,${root}/lib" -o "${client}")
run(${clean_env} --unset=LD_LIBRARY_PATH "${client}" "${root}")

# The lexicon builder runs from bin/.
run("${root}/bin/zentak_lexicon" --help)
if(NOT run_output MATCHES "^usage: zentak_lexicon")
  message(FATAL_ERROR "zentak_lexicon --help printed: ${run_output}")
endif()

# find_package.
set(consumer "${WORK_DIR}/consumer")
run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${consumer}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${root}" "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_CXX_COMPILER=${CXX}")
run("${CMAKE_COMMAND}" --build "${consumer}")
run(${clean_env} "${consumer}/client" "${root}")
set(tiny_root "${WORK_DIR}/tiny")
# Without the tokenizer caches an engine run over the build tree may have
# left (as tests/support/tiny_dapset_copy.h copies it).
file(COPY "${TINY_DAPSET}/" DESTINATION "${tiny_root}/dapset"
     REGEX "_cache$|_cache-.*\\.saving$" EXCLUDE)
run(${clean_env} "${consumer}/cpp_client" "${tiny_root}")

file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "Installed into ${root}; the three clients and zentak_lexicon ran")
