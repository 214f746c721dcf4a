# Desktop integration files and the Debian package.
#
#   cmake --install build --prefix DIR      a runnable tree under DIR
#   cpack --config build/CPackConfig.cmake  lumora_<version>_<arch>.deb
#
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for the package: GNUInstallDirs
# then puts the libraries into lib/<multiarch>, as Debian expects.

set(LUMORA_APP_ID app.lumora.Lumora)
set(LUMORA_LINUX_DIR ${PROJECT_SOURCE_DIR}/deploy/linux)

if(UNIX AND NOT APPLE)
  install(FILES ${LUMORA_LINUX_DIR}/${LUMORA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${LUMORA_LINUX_DIR}/${LUMORA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The PNG sizes are rendered from the SVG by tools/icons/make-icons.sh.
  install(DIRECTORY ${LUMORA_LINUX_DIR}/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

if(NOT PROJECT_IS_TOP_LEVEL OR NOT UNIX OR APPLE)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR "Lumora developers")
set(CPACK_PACKAGE_CONTACT "Lumora developers <dev@lumora.localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop listening app for Chinese Christian audio")
set(CPACK_PACKAGE_DESCRIPTION
  "Daily radio programmes, sermon and teaching series, audio devotions and \
the Bible read aloud with its text, in Chinese. Browse programmes by \
category, play episodes from a queue, read and hear the Bible by chapter, \
search the catalogue, download episodes and share links.\n\
The package also holds lumora-catalog, which checks catalogue files and \
serves a local catalogue with every service the app talks to.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Linked libraries come from dpkg-shlibdeps (Qt, with the xcb platform
# plug-in in libqt6gui6 and the GStreamer media plug-in in
# libqt6multimedia6; QCoro, simdjson). Listed here is what is only loaded or
# started at run time:
#  - GStreamer elements the media plug-in plays through (HTTP source, MP3 and
#    AAC decoders, audio sinks);
#  - the fonts the screens draw with (Chinese text, the icon font, read from
#    its system path);
#  - for lumora-catalog serve: the SQLite driver of its mark database,
#    openssl for its certificates, espeak-ng and lame for its speech audio.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, \
fonts-noto-cjk, fonts-material-design-icons-iconfont, \
libqt6sql6-sqlite, openssl, espeak-ng, lame")
# A fallback face for Latin text, and the native platform plug-in on Wayland
# sessions (xcb through Xwayland works without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
# The PostgreSQL driver, for serve --database only.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")

include(CPack)
