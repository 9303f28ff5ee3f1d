# One test binary per folder under tests/ (tests/<name>/*.cpp -> test_<name>).
# Files under tests/<name>/win32/ need the real Windows API and are built
# only for Windows, where ctest runs them under Wine.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

file(GLOB _common CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/common/*.cpp")
add_library(hwtestcommon STATIC ${_common} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_include_directories(hwtestcommon PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_compile_definitions(hwtestcommon PUBLIC HW_SHARED_DIR="${HW_SHARED_DIR}" HW_PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(hwtestcommon PUBLIC hwcore GTest::gtest GTest::gmock)
if(WIN32)
  # Helpers that need the real Windows API (the local HTTP server).
  file(GLOB _common_win CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/common/win32/*.cpp")
  target_sources(hwtestcommon PRIVATE ${_common_win})
  target_link_libraries(hwtestcommon PUBLIC hwwin32)
endif()

file(GLOB _dirs LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tests/*")
foreach(dir IN LISTS _dirs)
  get_filename_component(name "${dir}" NAME)
  if(NOT IS_DIRECTORY "${dir}" OR name STREQUAL "common" OR name STREQUAL "scripts")
    continue()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(_use)
  foreach(f IN LISTS _srcs)
    if(f MATCHES "/win32/" AND NOT WIN32)
      continue()
    endif()
    list(APPEND _use "${f}")
  endforeach()
  if(NOT _use)
    continue()
  endif()
  add_executable(test_${name} ${_use})
  target_link_libraries(test_${name} PRIVATE hwtestcommon GTest::gtest_main)
  if(WIN32 AND TARGET hwui AND name STREQUAL "ui")
    # The window tests drive the real windows, with the program's manifest
    # (common controls 6) so that the controls are the ones users get.
    target_link_libraries(test_${name} PRIVATE hwui)
    target_sources(test_${name} PRIVATE ${HW_PROGRAM_RESOURCES})
  endif()
  if(WIN32 AND name IN_LIST HW_TESTS_NEEDING_DISPLAY)
    # Top-level windows need an X server; they also wait for other
    # processes' windows, so they run alone.
    add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/cmake/with-display.sh" "${CMAKE_SOURCE_DIR}/cmake/wine-each-test.sh"
             $<TARGET_FILE:test_${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "HW_BUILD_DIR=${CMAKE_BINARY_DIR}" RUN_SERIAL TRUE)
  elseif(WIN32)
    add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/cmake/wine-gtest.sh" $<TARGET_FILE:test_${name}> --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
endforeach()

# The unattended mode's tests drive the form and the built programs.
if(WIN32 AND TARGET test_automode AND TARGET hwui)
  target_link_libraries(test_automode PRIVATE hwui)
  target_sources(test_automode PRIVATE ${HW_PROGRAM_RESOURCES})
  add_dependencies(test_automode hivewarden hwcli)
endif()

# Only the adapters and the windows may see the Windows headers.
if(NOT WIN32)
  add_test(NAME windows_headers_confined
           COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/check-windows-headers.sh" "${CMAKE_SOURCE_DIR}")
endif()
