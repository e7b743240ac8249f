# What `cmake --install` puts in place: the headers, the two libraries with their sonames, the modules and data
# files in the library's own folder, the example host, a pkg-config file and a CMake package.
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/velmora DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set_target_properties(velmora PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tracore velmora LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS velmora_reader LIBRARY DESTINATION ${VELMORA_INSTALL_MODULE_DIR})
set_target_properties(velmora_reader PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(DIRECTORY ${VELMORA_DATA_DIRECTORY}/ DESTINATION ${VELMORA_INSTALL_MODULE_DIR}/data)

file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(velmora-ocr PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
install(TARGETS velmora-ocr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The file finds the tree from its own place, so that an install under any prefix works.
file(RELATIVE_PATH pkgconfig_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.pc.in ${PROJECT_BINARY_DIR}/velmora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velmora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelmoraConfig.cmake.in ${PROJECT_BINARY_DIR}/VelmoraConfig.cmake
                              INSTALL_DESTINATION ${package_dir} PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelmoraConfig.cmake ${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake
        DESTINATION ${package_dir})
