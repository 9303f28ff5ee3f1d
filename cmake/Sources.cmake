# The portable core: every .cpp under src/<subsystem>/ except the platform
# folders (win32/), the windows (ui/) and the entry points (app/).
set(HW_SUBSYSTEMS shell registry scanner cleaner backup tuneup defrag schedule online frontend)

set(HW_CORE_SOURCES)
set(HW_WIN32_SOURCES)
foreach(sub IN LISTS HW_SUBSYSTEMS)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${sub}/*.cpp")
  foreach(f IN LISTS _all)
    if(f MATCHES "/win32/")
      list(APPEND HW_WIN32_SOURCES "${f}")
    else()
      list(APPEND HW_CORE_SOURCES "${f}")
    endif()
  endforeach()
endforeach()

add_library(hwcore STATIC ${HW_CORE_SOURCES})
target_include_directories(hwcore PUBLIC "${CMAKE_SOURCE_DIR}/src")
find_package(Threads REQUIRED)
# zlib: Debian's zlib1g-dev natively, libz-mingw-w64-dev (static) for Windows.
target_link_libraries(hwcore PUBLIC Threads::Threads z)
include(cmake/Json.cmake)
target_link_libraries(hwcore PUBLIC hwjson)
include(cmake/Catalogue.cmake)

if(WIN32)
  add_library(hwwin32 STATIC ${HW_WIN32_SOURCES})
  target_link_libraries(hwwin32 PUBLIC hwcore
    advapi32 shell32 shlwapi ole32 oleaut32 uuid user32 gdi32 comctl32
    winhttp wininet taskschd mstask wbemuuid iphlpapi ws2_32 rasapi32 powrprof psapi version ntdll)
  include(cmake/Programs.cmake OPTIONAL)
endif()
include(cmake/Hwcli.cmake OPTIONAL)
