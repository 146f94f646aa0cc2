# libspng, the PNG codec, as the target tilvex_spng.
#
# Natively it is the system's library (Debian: libspng-dev, found through
# pkg-config). A cross build has no such package for its target: there the
# sources of the same release (Debian's source package, unpacked by the
# Windows CI stage) are compiled here with the cross compiler, against the
# target's zlib (Debian: libz-mingw-w64-dev).
set(TILVEX_SPNG_SOURCE_DIR "" CACHE PATH "libspng sources to compile in (cross builds); empty: the system's library")

if(TILVEX_SPNG_SOURCE_DIR)
  enable_language(C)
  # The archive, not the import library of zlib1.dll: the Windows programs
  # import nothing but the system's DLLs.
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  if(NOT EXISTS ${TILVEX_SPNG_SOURCE_DIR}/spng/spng.c)
    message(FATAL_ERROR "TILVEX_SPNG_SOURCE_DIR=${TILVEX_SPNG_SOURCE_DIR} holds no spng/spng.c")
  endif()
  add_library(tilvex_spng STATIC ${TILVEX_SPNG_SOURCE_DIR}/spng/spng.c)
  target_include_directories(tilvex_spng SYSTEM PUBLIC ${TILVEX_SPNG_SOURCE_DIR}/spng)
  target_compile_definitions(tilvex_spng PUBLIC SPNG_STATIC)
  # Third-party code: built as its authors build it, without this project's
  # warnings-as-errors.
  target_compile_options(tilvex_spng PRIVATE -w)
  target_link_libraries(tilvex_spng PUBLIC ZLIB::ZLIB)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  add_library(tilvex_spng INTERFACE)
  target_link_libraries(tilvex_spng INTERFACE PkgConfig::SPNG)
endif()
