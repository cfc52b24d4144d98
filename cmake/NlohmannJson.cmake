# nlohmann-json, which writes the stats' JSON: a library of headers alone.
# A native build takes the package's own configuration. A cross build finds
# no package for its target, and must not put the build machine's
# /usr/include on the cross compiler's path (its C library's headers would
# come before the target's), so it gets a directory of its own that holds
# only the library's headers.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()
find_path(VORLITH_NLOHMANN_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORLITH_NLOHMANN_JSON_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: apt-get install nlohmann-json3-dev)")
endif()
set(vorlith_nlohmann_include ${CMAKE_BINARY_DIR}/nlohmann-json-include)
file(MAKE_DIRECTORY ${vorlith_nlohmann_include})
file(CREATE_LINK ${VORLITH_NLOHMANN_JSON_ROOT}/nlohmann ${vorlith_nlohmann_include}/nlohmann
     SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${vorlith_nlohmann_include})
