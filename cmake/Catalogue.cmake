# The tuneup catalogue (resources/optcfg.ini) is read-only program data.
# The core embeds its bytes, so every build and the native tests read the
# same text; the Windows programs also carry it as the RCDATA resource
# "optcfg", which they read first.
if(WIN32)
  enable_language(RC)
endif()
set(HW_OPTCFG "${CMAKE_SOURCE_DIR}/resources/optcfg.ini")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HW_OPTCFG}")
file(READ "${HW_OPTCFG}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/OptCfgText.cpp" CONTENT
"// Generated from resources/optcfg.ini; do not edit.
#include <cstddef>
extern const unsigned char kOptCfgBytes[] = {${_hex}};
extern const std::size_t kOptCfgSize = ${_bytes};
")
target_sources(hwcore PRIVATE "${CMAKE_BINARY_DIR}/generated/OptCfgText.cpp")

if(WIN32)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/optcfg.rc" CONTENT
"optcfg RCDATA \"${HW_OPTCFG}\"
")
  set(HW_OPTCFG_RC "${CMAKE_BINARY_DIR}/generated/optcfg.rc")
  # The resource compiler does not see the file the script names: recompile on every change of it.
  set_source_files_properties("${HW_OPTCFG_RC}" PROPERTIES OBJECT_DEPENDS "${HW_OPTCFG}")
endif()

# The tuneup tests under Wine read the resource the same way the programs do.
function(_hw_optcfg_into_tests)
  if(WIN32 AND TARGET test_tuneup)
    target_sources(test_tuneup PRIVATE "${HW_OPTCFG_RC}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _hw_optcfg_into_tests)
