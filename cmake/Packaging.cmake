# The packages, made by the native build:
#   deb          hushwarden_<version>_amd64.deb through CPack: the LV2 bundle
#                in /usr/lib/lv2, the VST 2 library in /usr/lib/vst, the
#                renderer with its manual page, the README and the licence;
#                its dependencies found by dpkg-shlibdeps
#   windows-zip  hushwarden-<version>-windows.zip: both Windows DLLs (from
#                build/win32 and build/win64, which scripts/build.sh makes
#                first) with the README and the licence
#   packages     both
# Everything the package holds is installed as the component "deb" under
# the package's /usr; the default install (the VST 2 library into ~/.vst)
# is left as it is.
set(HW_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${HW_PACKAGE_STAGE})
set(HW_DOC_DIR share/doc/hushwarden)

# The manual page and the changelog, compressed as Debian keeps them.
configure_file(${CMAKE_SOURCE_DIR}/docs/hushwarden-render.1 ${HW_PACKAGE_STAGE}/hushwarden-render.1 @ONLY)
string(TIMESTAMP HW_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${HW_PACKAGE_STAGE}/changelog
  "hushwarden (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}: the LV2 plug-in, the VST 2 library, the renderer.\n\n"
  " -- ${HW_PACKAGE_MAINTAINER}  ${HW_PACKAGE_DATE}\n")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE HW_LICENSE_TEXT)
file(WRITE ${HW_PACKAGE_STAGE}/copyright "Hushwarden, by Tavro\n\n${HW_LICENSE_TEXT}")
foreach(name hushwarden-render.1 changelog)
  add_custom_command(OUTPUT ${HW_PACKAGE_STAGE}/${name}.gz
    COMMAND gzip -9nkf ${HW_PACKAGE_STAGE}/${name}
    DEPENDS ${HW_PACKAGE_STAGE}/${name} VERBATIM)
endforeach()
add_custom_target(package-files ALL
  DEPENDS ${HW_PACKAGE_STAGE}/hushwarden-render.1.gz ${HW_PACKAGE_STAGE}/changelog.gz)

# Targets as targets, so that CPack strips them; plug-in libraries are
# loaded, never run, so they are not executable.
set(HW_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS hushwarden LIBRARY DESTINATION lib/vst PERMISSIONS ${HW_LIBRARY_PERMISSIONS}
  COMPONENT deb EXCLUDE_FROM_ALL)
install(TARGETS hushwarden_lv2_plugin LIBRARY DESTINATION lib/lv2/hushwarden.lv2 PERMISSIONS ${HW_LIBRARY_PERMISSIONS}
  COMPONENT deb EXCLUDE_FROM_ALL)
if(TARGET hushwarden_lv2_ui)
  install(TARGETS hushwarden_lv2_ui LIBRARY DESTINATION lib/lv2/hushwarden.lv2 PERMISSIONS ${HW_LIBRARY_PERMISSIONS}
    COMPONENT deb EXCLUDE_FROM_ALL)
endif()
install(FILES ${HW_LV2_TURTLE} DESTINATION lib/lv2/hushwarden.lv2 COMPONENT deb EXCLUDE_FROM_ALL)
install(TARGETS hushwarden-render RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${HW_PACKAGE_STAGE}/hushwarden-render.1.gz DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${HW_PACKAGE_STAGE}/copyright ${HW_PACKAGE_STAGE}/changelog.gz
  DESTINATION ${HW_DOC_DIR} COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME hushwarden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavro")
set(CPACK_PACKAGE_CONTACT "${HW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo gate audio plug-in (LV2, VST 2) with an offline renderer")
set(CPACK_PACKAGE_DESCRIPTION
  "Hushwarden is a stereo gate: it passes its input while a trigger signal rises
above a threshold and attenuates it otherwise, with attack, hold and release
times, three release curves, a softgate floor, a trigger filter, a look-ahead
of 0, 5 or 10 ms and sync channels through which one gate opens to the rhythm
of another. This package holds the LV2 plug-in, the Linux VST 2 library with
its X11 editor and hushwarden-render, which gates audio files without a host.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY hushwarden)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME "hushwarden_${PROJECT_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_GENERATOR DEB)
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  DEPENDS hushwarden hushwarden-render lv2-bundle package-files
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making hushwarden_${PROJECT_VERSION}_amd64.deb" VERBATIM)

set(HW_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/hushwarden-${PROJECT_VERSION}-windows.zip)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -DOUT=${HW_WINDOWS_ZIP} -DSTAGE=${HW_PACKAGE_STAGE}/windows
    -DDLL32=${CMAKE_SOURCE_DIR}/build/win32/hushwarden.dll -DDLL64=${CMAKE_SOURCE_DIR}/build/win64/hushwarden.dll
    -DREADME=${CMAKE_SOURCE_DIR}/README.md -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE
    -P ${CMAKE_SOURCE_DIR}/cmake/WindowsZip.cmake
  COMMENT "Making hushwarden-${PROJECT_VERSION}-windows.zip from build/win32 and build/win64" VERBATIM)
add_custom_target(packages DEPENDS deb windows-zip)
