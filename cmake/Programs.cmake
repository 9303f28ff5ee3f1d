# The programs of the Windows build.
file(GLOB HW_APP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/win32/*.cpp")
list(FILTER HW_APP_SOURCES EXCLUDE REGEX "/Hwcli[^/]*\\.cpp$")   # hwcli.exe has its own target
file(GLOB_RECURSE HW_UI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/ui/*.cpp")

add_executable(hivewarden ${HW_APP_SOURCES} ${HW_UI_SOURCES})
target_link_options(hivewarden PRIVATE -municode -mwindows)
target_link_libraries(hivewarden PRIVATE hwwin32)
hw_add_version_resource(hivewarden "Hivewarden registry cleaner")

# Test folders whose Windows tests open top-level windows or consoles (a
# console needs Wine's desktop): ctest runs them under a virtual X server.
list(APPEND HW_TESTS_NEEDING_DISPLAY processes)
