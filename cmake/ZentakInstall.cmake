# What `cmake --install` puts under the prefix:
#
#   lib/libzentak.so*           the library and its version links
#   bin/zentak_lexicon          the lexicon network builder (tools/)
#   lib/pkgconfig/zentak.pc     for pkg-config
#   lib/cmake/zentak/           find_package(zentak), target zentak::zentak
#   include/zentak/*.h          the public headers
#   dapset/ dapset/zentak/      the empty resource folders
#
# The library goes to lib/ itself, never to a multiarch folder below it: an
# engine takes the folder above the library's as the installation root, and
# finds dapset/ and its plugin folder lib/ there.

include(CMakePackageConfigHelpers)

install(TARGETS zentak EXPORT zentakTargets
  LIBRARY DESTINATION lib
  INCLUDES DESTINATION include)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/zentak" DESTINATION include
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY DESTINATION dapset/zentak)

# pkg-config: relocatable, paths relative to the .pc file's own folder. A
# sanitizer build's clients link with its sanitizer flags.
list(JOIN ZENTAK_SANITIZER_LINK_FLAGS " " ZENTAK_PC_LINK_FLAGS)
configure_file("${CMAKE_CURRENT_LIST_DIR}/zentak.pc.in" "${PROJECT_BINARY_DIR}/zentak.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/zentak.pc" DESTINATION lib/pkgconfig)

install(EXPORT zentakTargets NAMESPACE zentak:: DESTINATION lib/cmake/zentak)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/zentakConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/zentakConfig.cmake" INSTALL_DESTINATION lib/cmake/zentak)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/zentakConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/zentakConfig.cmake"
              "${PROJECT_BINARY_DIR}/zentakConfigVersion.cmake"
        DESTINATION lib/cmake/zentak)
