# The settings a release is built with:
#   FETCHORA_VERSION            the version text ("15.11.20"): caption, About
#                               tab, banner query, update check, resources
#   FETCHORA_WEB_SERVER         built-in base address of the web server
#   FETCHORA_TRUSTED_PUBLISHER  built-in trusted publisher of updates: hex
#                               SHA-256 thumbprints of the signing
#                               certificate or of its public key
# The settings file can still override the last two.
set(FETCHORA_VERSION "15.11.20" CACHE STRING "Version text of the program, three two-digit numbers")
set(FETCHORA_WEB_SERVER "http://fetchora.invalid" CACHE STRING "Built-in base address of the web server")
set(FETCHORA_TRUSTED_PUBLISHER "" CACHE STRING "Built-in trusted publisher of updates (hex digests)")
#   FETCHORA_SUPPORT_QQ         the support account named in the box of a
#                               record database that cannot be opened
set(FETCHORA_SUPPORT_QQ "800012345" CACHE STRING "Support QQ number named in the program's error boxes")
string(LENGTH "${FETCHORA_SUPPORT_QQ}" _support_digits)
if(NOT FETCHORA_SUPPORT_QQ MATCHES "^[1-9][0-9]+$" OR _support_digits LESS 5 OR _support_digits GREATER 12)
  message(FATAL_ERROR "FETCHORA_SUPPORT_QQ must be a QQ number (5 to 12 digits), not '${FETCHORA_SUPPORT_QQ}'")
endif()

# Installed copies compare versions as the number the text makes without its
# dots (15.11.20 is 151120): only texts of one shape compare right, so each
# of the three numbers has two digits (16.01.05, not 16.1.5).
if(NOT FETCHORA_VERSION MATCHES "^([0-9][0-9])\\.([0-9][0-9])\\.([0-9][0-9])$")
  message(FATAL_ERROR "FETCHORA_VERSION must be three two-digit numbers joined by dots (15.12.01), not '${FETCHORA_VERSION}'")
endif()
# VERSIONINFO takes four 16-bit numbers; a leading zero ("01") is dropped there.
set(FETCHORA_VERSION_FIELDS)
foreach(i 1 2 3)
  math(EXPR _field "${CMAKE_MATCH_${i}} + 0")
  if(_field GREATER 65535)
    message(FATAL_ERROR "FETCHORA_VERSION: ${_field} does not fit a version field")
  endif()
  list(APPEND FETCHORA_VERSION_FIELDS ${_field})
endforeach()
list(JOIN FETCHORA_VERSION_FIELDS "," FETCHORA_VERSION_COMMAS)
string(APPEND FETCHORA_VERSION_COMMAS ",0")

if(NOT FETCHORA_WEB_SERVER MATCHES "^https?://[^\"\\\\ ]+$")
  message(FATAL_ERROR "FETCHORA_WEB_SERVER must be an http:// or https:// address, not '${FETCHORA_WEB_SERVER}'")
endif()
string(REGEX REPLACE "/+$" "" FETCHORA_WEB_SERVER_BASE "${FETCHORA_WEB_SERVER}")
if(NOT FETCHORA_TRUSTED_PUBLISHER MATCHES "^[0-9A-Fa-f:;, ]*$")
  message(FATAL_ERROR "FETCHORA_TRUSTED_PUBLISHER must be hex digests separated by ',' or ';'")
endif()
