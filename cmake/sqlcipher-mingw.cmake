# SQLCipher for the Windows build: the static libraries made by
# scripts/build-sqlcipher-mingw.sh (build/sqlcipher-mingw for 64-bit
# Windows, build/sqlcipher-mingw-x86 for 32-bit). Defines fetchora::sqlcipher
# when they are there. Without them configuring fails, unless
# FETCHORA_WINDOWS_WITHOUT_DATABASE asks for a program whose record store
# says at every open that it has no database; such a build configures
# itself again, with the library, once the script has made it.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(_sqlcipher_arch x86)
  set(_sqlcipher_default_dir "${CMAKE_CURRENT_LIST_DIR}/../build/sqlcipher-mingw-x86")
else()
  set(_sqlcipher_arch x64)
  set(_sqlcipher_default_dir "${CMAKE_CURRENT_LIST_DIR}/../build/sqlcipher-mingw")
endif()
set(FETCHORA_SQLCIPHER_MINGW_DIR "${_sqlcipher_default_dir}"
    CACHE PATH "Folder holding include/ and lib/ of SQLCipher built for mingw-w64")
option(FETCHORA_WINDOWS_WITHOUT_DATABASE
       "Build Fetchora.exe without SQLCipher when it is not built: every database open fails" OFF)

set(_sqlcipher_lib "${FETCHORA_SQLCIPHER_MINGW_DIR}/lib/libsqlcipher.a")
set(_tomcrypt_lib "${FETCHORA_SQLCIPHER_MINGW_DIR}/lib/libtomcrypt.a")
set(_sqlcipher_inc "${FETCHORA_SQLCIPHER_MINGW_DIR}/include")
if(EXISTS "${_sqlcipher_lib}" AND EXISTS "${_tomcrypt_lib}" AND EXISTS "${_sqlcipher_inc}/sqlcipher/sqlite3.h")
  if(NOT TARGET fetchora::sqlcipher)
    add_library(fetchora::sqlcipher INTERFACE IMPORTED)
    set_target_properties(fetchora::sqlcipher PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${_sqlcipher_inc}"
      INTERFACE_COMPILE_DEFINITIONS "SQLITE_HAS_CODEC"
      INTERFACE_LINK_LIBRARIES "${_sqlcipher_lib};${_tomcrypt_lib};advapi32")
  endif()
  message(STATUS "SQLCipher for mingw: ${FETCHORA_SQLCIPHER_MINGW_DIR}")
elseif(NOT FETCHORA_WINDOWS_WITHOUT_DATABASE)
  message(FATAL_ERROR
    "SQLCipher for mingw is not built in ${FETCHORA_SQLCIPHER_MINGW_DIR}: without it every database open of "
    "Fetchora.exe fails. Build it once with\n"
    "  bash scripts/build-sqlcipher-mingw.sh --arch ${_sqlcipher_arch}\n"
    "and configure again, or ask for a program without a database with -DFETCHORA_WINDOWS_WITHOUT_DATABASE=ON.")
else()
  # The script makes the folder, fills it and at last removes its work
  # folder inside: the folder's time (or, before it exists, its parent's)
  # changes, and the next build configures again and finds the library.
  get_filename_component(_sqlcipher_parent "${FETCHORA_SQLCIPHER_MINGW_DIR}" DIRECTORY)
  foreach(_watched IN ITEMS "${FETCHORA_SQLCIPHER_MINGW_DIR}" "${_sqlcipher_parent}")
    if(IS_DIRECTORY "${_watched}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_watched}")
      break()
    endif()
  endforeach()
endif()
