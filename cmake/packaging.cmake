# Packages, made by `make package` with CPack: a .deb on Linux, and a zip
# from the Windows cross-build.
set(CPACK_PACKAGE_NAME lissajous)
set(CPACK_PACKAGE_VENDOR "The Lissajous viewer authors")
set(CPACK_PACKAGE_CONTACT "The Lissajous viewer authors <lissajousviewer@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive viewer of Lissajous curves")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The same modes whatever the umask of the build (timestamps come from
# SOURCE_DATE_EPOCH, which the Makefile sets).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

if(WIN32)
  install(TARGETS lissajous RUNTIME DESTINATION .)
  install(FILES data/windows-readme.txt DESTINATION . RENAME README.txt)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lissajous-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME lissajous_${PROJECT_VERSION}_amd64.deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  # What the binaries link, as dpkg-shlibdeps finds it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # On Wayland, SDL draws the window's frame through libdecor's plugin; without
  # it libdecor prints to the console. The snapshot tool opens libsndfile and
  # libcairo when it writes WAV or PDF, which dpkg-shlibdeps cannot see; a
  # video needs FFmpeg's libraries, recommended rather than required.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdecor-0-plugin-1-cairo, libsndfile1, libcairo2")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libavcodec59, libavformat59, libswscale6, libavutil57")
  # CPack puts the summary first and indents these lines itself.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Draws the curve x(t) = A sin(a t + phi), y(t) = B sin(b t) in a 640x480
window over a pair of axes with unit ticks, with the current parameters
and three lines of help in Polish. The arrow keys change the frequencies
a and b from 1 to 10, the keys a and z the phase in degrees from 0 to 360;
every key redraws the picture.

lissajous-snapshot draws the same frames without a display: as PNG, SVG
or PDF pictures, an animated GIF or a video (MP4, WebM, MKV) of any
sequence of keys; it writes the figure as stereo sound (WAV) and reads
a, b and the phase back from a stereo recording.")
endif()
include(CPack)
