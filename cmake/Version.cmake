# One version for the whole product: the project version feeds the version
# resource of both programs (which is what they report), and the installer
# takes it from version.txt in the build tree.
set(HW_PUBLISHER "Brennic Ltd.")
file(WRITE "${CMAKE_BINARY_DIR}/version.txt" "${PROJECT_VERSION}\n")

if(WIN32)
  enable_language(RC)
endif()

# Gives a program target its version resource (Windows builds only).
function(hw_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(HW_RC_NAME "${target}")
  set(HW_RC_FILENAME "${target}.exe")
  set(HW_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_BINARY_DIR}/version/${target}.rc")
  configure_file("${CMAKE_SOURCE_DIR}/resources/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
