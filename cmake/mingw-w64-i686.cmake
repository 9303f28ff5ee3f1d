# Cross build for 32-bit Windows; its test binaries run in a WoW64 prefix
# (64-bit Wine with 32-bit Wine beside it), so they see the registry and the
# file system redirected as on 64-bit Windows.
set(HW_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
