# The distribution test (tests/dist/): packages both Windows builds, then
# installs and uninstalls silently under Wine. It lives in the 64-bit tree
# and skips itself when the 32-bit programs are not built.
if(WIN32 AND HW_TESTS AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  # x64 in this tree's prefix; x86 in a 32-bit Windows prefix of its own.
  foreach(arch x64 x86)
    add_test(NAME installer_wine_${arch}
             COMMAND "${CMAKE_SOURCE_DIR}/cmake/with-display.sh" bash "${CMAKE_SOURCE_DIR}/tests/dist/wine-install.sh"
                     "${CMAKE_BINARY_DIR}" ${arch})
    set_tests_properties(installer_wine_${arch} PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
  endforeach()
endif()
