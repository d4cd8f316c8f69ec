# Every third-party library, found once. Imported targets keep their headers as system includes.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
# Debian's core-only OpenCV package ships no CMake config: find its header and library.
find_path(OPENCV_CORE_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# HTTP server of the loopback tests and of the development server.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(GIF REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
# The windowed run test reads its window back from the X server.
find_package(X11 REQUIRED)
find_package(benchmark REQUIRED)
find_package(Protobuf REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Header-only libraries wrapped as imported targets so they stay system includes.
add_library(lumicot_rapidjson INTERFACE IMPORTED)
target_include_directories(lumicot_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
add_library(lumicot_opencv INTERFACE IMPORTED)
target_include_directories(lumicot_opencv SYSTEM INTERFACE ${OPENCV_CORE_INCLUDE_DIR})
target_link_libraries(lumicot_opencv INTERFACE ${OPENCV_CORE_LIBRARY})

# Boost Graph (headers only): the peer the path-finding benchmark measures against.
find_package(Boost 1.74 REQUIRED)

# The development server: password hashing, standalone Asio (header only).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(lumicot_asio INTERFACE IMPORTED)
target_include_directories(lumicot_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(lumicot_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(lumicot_asio INTERFACE Threads::Threads)
