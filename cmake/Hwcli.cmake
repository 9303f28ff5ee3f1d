# The console front end: a portable core (src/app/hwcli/) and, on Windows,
# hwcli.exe with its thin entry point (src/app/win32/Hwcli*.cpp).
file(GLOB _hwcli_core CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/hwcli/*.cpp")
add_library(hwclicore STATIC ${_hwcli_core})
target_link_libraries(hwclicore PUBLIC hwcore)

if(WIN32)
  file(GLOB _hwcli_win CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/win32/Hwcli*.cpp")
  add_executable(hwcli ${_hwcli_win} ${HW_OPTCFG_RC})
  target_link_libraries(hwcli PRIVATE hwclicore hwwin32)
  target_link_options(hwcli PRIVATE -municode)
  hw_add_version_resource(hwcli "Hivewarden console")
endif()

# The core's tests (tests/hwcli/) link it once the test targets exist.
function(_hw_link_hwcli_tests)
  if(TARGET test_hwcli)
    target_link_libraries(test_hwcli PRIVATE hwclicore)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _hw_link_hwcli_tests)

if(WIN32 AND HW_TESTS)
  add_test(NAME hwcli_wine COMMAND bash "${CMAKE_SOURCE_DIR}/tests/hwcli/wine-scan.sh" $<TARGET_FILE:hwcli>)
  set_tests_properties(hwcli_wine PROPERTIES TIMEOUT 600)
  add_test(NAME hwcli_clean_wine COMMAND bash "${CMAKE_SOURCE_DIR}/tests/hwcli/wine-clean.sh" $<TARGET_FILE:hwcli>)
  set_tests_properties(hwcli_clean_wine PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  add_test(NAME hwcli_backup_wine COMMAND bash "${CMAKE_SOURCE_DIR}/tests/hwcli/wine-backup.sh" $<TARGET_FILE:hwcli>)
  set_tests_properties(hwcli_backup_wine PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  add_test(NAME hwcli_tuneup_wine COMMAND bash "${CMAKE_SOURCE_DIR}/tests/hwcli/wine-tuneup.sh" $<TARGET_FILE:hwcli>)
  set_tests_properties(hwcli_tuneup_wine PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  # Offline scan of hive files against the same data live, in a prefix of its own.
  add_test(NAME hwcli_hive_wine COMMAND bash "${CMAKE_SOURCE_DIR}/tests/hwcli/wine-hive-scan.sh"
           $<TARGET_FILE:hwcli> $<TARGET_FILE:test_offline>)
  set_tests_properties(hwcli_hive_wine PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE
                       ENVIRONMENT "HW_SHARED_DIR=${HW_SHARED_DIR}")
endif()
