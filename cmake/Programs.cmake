# The programs of the Windows build.
enable_language(RC)
file(GLOB HW_APP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/win32/*.cpp")
list(FILTER HW_APP_SOURCES EXCLUDE REGEX "/Hwcli[^/]*\\.cpp$")   # hwcli.exe has its own target

# The windows and the control kit, shared by the program and the window tests.
file(GLOB_RECURSE HW_UI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/ui/*.cpp")
add_library(hwui STATIC ${HW_UI_SOURCES})
target_link_libraries(hwui PUBLIC hwwin32 comdlg32 dwmapi uxtheme)

# Resources: icon and manifest here; more .rc files (the version record)
# may join the list.
set(HW_PROGRAM_RESOURCES "${CMAKE_SOURCE_DIR}/resources/hivewarden.rc" ${HW_OPTCFG_RC})
add_executable(hivewarden ${HW_APP_SOURCES} ${HW_PROGRAM_RESOURCES})
target_link_options(hivewarden PRIVATE -municode -mwindows)
target_link_libraries(hivewarden PRIVATE hwui)
hw_add_version_resource(hivewarden "Hivewarden registry cleaner")

# Test folders whose Windows tests open top-level windows or consoles (a
# console needs Wine's desktop): ctest runs them under a virtual X server.
list(APPEND HW_TESTS_NEEDING_DISPLAY processes ui)

# Not built by default: the start-up benchmark and the screenshot helper of
# scripts/screens.sh.
add_executable(bench_startup EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/win32/startup_bench_win32.cpp")
target_link_options(bench_startup PRIVATE -municode)
target_link_libraries(bench_startup PRIVATE psapi)
add_executable(hwscreens EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/tools/screens/HwScreens.cpp"
               ${HW_PROGRAM_RESOURCES})
target_link_options(hwscreens PRIVATE -municode -mwindows)
target_link_libraries(hwscreens PRIVATE hwui)
# The cleaner page's scan cost against the console's (bench/win32/cleaner-page-bench.sh).
add_executable(bench_cleaner_page EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/win32/cleaner_page_bench_win32.cpp"
               ${HW_PROGRAM_RESOURCES})
target_link_options(bench_cleaner_page PRIVATE -municode)
target_link_libraries(bench_cleaner_page PRIVATE hwui)
