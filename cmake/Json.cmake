# nlohmann-json (Debian's nlohmann-json3-dev, header-only). The cross
# compiler must not see the host's /usr/include, so both builds include it
# through a folder of their own that holds only a link to the "nlohmann"
# header folder.
find_path(HW_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT HW_NLOHMANN_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: run scripts/install-deps.sh (nlohmann-json3-dev)")
endif()
set(_hw_json_include "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${_hw_json_include}")
file(CREATE_LINK "${HW_NLOHMANN_ROOT}/nlohmann" "${_hw_json_include}/nlohmann" SYMBOLIC)
add_library(hwjson INTERFACE)
target_include_directories(hwjson SYSTEM INTERFACE "${_hw_json_include}")
