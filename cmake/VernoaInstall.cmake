# Installing on Linux: the program, its desktop entry, its AppStream data and its icon in every
# size; `cpack -G DEB` in the build folder turns the same into a Debian package.
#
#   cmake --install build --prefix /usr      (or DESTDIR=stage cmake --install ...)
#   cd build && cpack -G DEB
#
# Installed under /usr the program keeps Vernoa.ini and WallPaper.bmp in the per-user data
# folder, since its own folder is not the user's to write.
if(NOT (UNIX AND NOT APPLE) OR VERNOA_QT_FREE_ONLY)
    return()
endif()
include(GNUInstallDirs)

set(VERNOA_APP_ID io.github.vernoa.Vernoa)
install(TARGETS vernoa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/${VERNOA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${VERNOA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vernoa.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The fixed sizes are drawn by the program's own icon code, so they match the window's icon.
if(NOT CMAKE_CROSSCOMPILING)
    add_executable(vernoa_render_icons ${PROJECT_SOURCE_DIR}/src/desktop/render_app_icons.cpp)
    target_link_libraries(vernoa_render_icons PRIVATE vernoa_desktop vernoa_warnings)
    set(VERNOA_ICON_STAMP ${CMAKE_BINARY_DIR}/icons/hicolor.stamp)
    add_custom_command(OUTPUT ${VERNOA_ICON_STAMP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/icons/hicolor
        COMMAND vernoa_render_icons ${CMAKE_BINARY_DIR}/icons/hicolor
        COMMAND ${CMAKE_COMMAND} -E touch ${VERNOA_ICON_STAMP}
        DEPENDS vernoa_render_icons
        COMMENT "Drawing the application icon's sizes")
    add_custom_target(vernoa_icons ALL DEPENDS ${VERNOA_ICON_STAMP})
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# The Debian package. Depends comes from the libraries the binary links (dpkg-shlibdeps),
# plus Qt's platform plugins, which it loads at run time.
set(CPACK_PACKAGE_NAME vernoa)
set(CPACK_PACKAGE_VENDOR "Vernoa")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wallpaper changer with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Vernoa (ヴェルノア) rotates the pictures of a folder as the desktop wallpaper: on request, by a global hotkey, from its notification-area icon, every few minutes, at start-up and at exit. Each picture is composed at the screen's exact size in the layout you choose.")
set(CPACK_PACKAGE_CONTACT "Vernoa developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own dialogs in the user's language; Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_GENERATOR DEB)
include(CPack)
