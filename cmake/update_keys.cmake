# Trusted self-update keys: raw 32-byte Ed25519 public keys in standard base64, one list
# entry each. Empty by default, so that a default build trusts no installer.
set(ORVEK_UPDATE_KEYS "" CACHE STRING "Trusted installer keys (raw Ed25519 public keys, base64, ';'-separated)")

# orvek_update_keys_library(<target> <keys>): a small library that defines
# trusted_update_keys() with <keys>. A key that is not 32 bytes of canonical base64 stops
# the configuration: a mistyped key must never silently trust nothing or something else.
function(orvek_update_keys_library target keys)
  set(literals "")
  set(count 0)
  foreach(key IN LISTS keys)
    string(LENGTH "${key}" length)
    # 42 symbols, a last symbol whose two unused bits are zero, and one "=".
    if(NOT length EQUAL 44 OR NOT key MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
      message(FATAL_ERROR "${target}: '${key}' is not a raw 32-byte Ed25519 public key in base64")
    endif()
    string(APPEND literals "\"${key}\", ")
    math(EXPR count "${count} + 1")
  endforeach()
  set(ORVEK_UPDATE_KEY_COUNT ${count})
  set(ORVEK_UPDATE_KEY_LITERALS "${literals}")
  set(source "${ORVEK_GENERATED_DIR}/${target}.cpp")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/update_keys.cpp.in ${source} @ONLY)
  # Objects, not an archive: the program links them whatever order its libraries take.
  add_library(${target} OBJECT ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
