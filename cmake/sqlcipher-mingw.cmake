# SQLCipher for the Windows build: the static libraries made by
# scripts/build-sqlcipher-mingw.sh. Defines fetchora::sqlcipher when they
# are there; otherwise nothing (the record store then builds without a
# database and says so at open).
set(FETCHORA_SQLCIPHER_MINGW_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/sqlcipher-mingw"
    CACHE PATH "Folder holding include/ and lib/ of SQLCipher built for mingw-w64")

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
endif()
