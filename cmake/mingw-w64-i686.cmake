# Cross build for 32-bit Windows with mingw-w64: runs on 32-bit Windows and,
# beside 32-bit QQ, on 64-bit Windows.
set(FETCHORA_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
