# Install rules for the desktop: the menu entry, the AppStream metainfo, the application's icon in
# the hicolor theme, the thumbnailer entry and the manual page of quorlen-cli. The programs themselves and help.html
# (beside the quorlen program, where Help looks for it) are installed by app/ and cli/.
# Every destination is relative, so `cmake --install BUILD --prefix ANY` gives a working tree.
include(GNUInstallDirs)

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)

if(TARGET quorlen)
  install(FILES ${_desktop}/org.quorlen.Quorlen.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_desktop}/org.quorlen.Quorlen.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # Made by scripts/make_app_icon.sh with quorlen-cli; committed, so installing needs no tools.
  foreach(_size 16 24 32 48 64 128 256)
    install(FILES ${_desktop}/icons/${_size}x${_size}/quorlen.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
endif()

# The thumbnailer entry: file managers that read freedesktop thumbnailer entries run quorlen-cli
# for icons, cursors, animated cursors and Windows modules.
if(TARGET quorlen-cli)
  install(FILES ${_desktop}/quorlen.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
endif()

# The manual page is written at build time from the help texts of the quorlen-cli just built.
if(TARGET quorlen-cli)
  set(_man ${PROJECT_BINARY_DIR}/man/quorlen-cli.1)
  add_custom_command(
    OUTPUT ${_man}
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:quorlen-cli> -DOUT=${_man}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/man/make_man.cmake
    DEPENDS quorlen-cli ${PROJECT_SOURCE_DIR}/man/make_man.cmake
    COMMENT "Writing the quorlen-cli manual page"
    VERBATIM)
  add_custom_target(quorlen_man ALL DEPENDS ${_man})
  install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
