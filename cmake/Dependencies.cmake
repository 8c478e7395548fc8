include(${CMAKE_CURRENT_LIST_DIR}/PlainDependencies.cmake)
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The error report: ZIP files and MIME mail drafts.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
if(NOT WIN32)
  # Speech on Linux: espeak-ng renders, ALSA plays, libcanberra plays event sounds.
  pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
  pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
  # The desktop's default applications for files and links.
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
endif()
