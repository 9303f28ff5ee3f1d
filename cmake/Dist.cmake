# The distribution test (tests/dist/): packages both Windows builds, then
# installs and uninstalls silently under Wine. It lives in the 64-bit tree
# and skips itself when the 32-bit programs are not built.
if(WIN32 AND HW_TESTS AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_test(NAME installer_wine
           COMMAND "${CMAKE_SOURCE_DIR}/cmake/with-display.sh" bash "${CMAKE_SOURCE_DIR}/tests/dist/wine-install.sh"
                   "${CMAKE_BINARY_DIR}")
  set_tests_properties(installer_wine PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
