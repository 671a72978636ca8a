# Cross build for 64-bit Windows with mingw-w64.
set(FETCHORA_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
