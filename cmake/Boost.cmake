# Boost.Regex, header-only in standalone mode (no other part of Boost is used).
# The build machine's headers, also in a cross build (whose search is otherwise confined to
# the target's sysroot): Boost.Regex headers are the same for every target.
find_path(BRINDLE_BOOST_INCLUDE_DIR boost/regex.hpp
          PATHS /usr/include
          NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder holding boost/regex.hpp (Debian: libboost1.81-dev)")
if(NOT BRINDLE_BOOST_INCLUDE_DIR)
    message(FATAL_ERROR "Boost.Regex headers not found (Debian package libboost1.81-dev)")
endif()
add_library(brindle_boost_regex INTERFACE)
if(CMAKE_CROSSCOMPILING)
    # The cross compiler must not search the host's /usr/include; take only Boost.Regex from
    # there, as a copy of its headers (standalone, it needs no other part of Boost).
    set(BRINDLE_BOOST_COPY "${CMAKE_BINARY_DIR}/boost-headers")
    file(COPY "${BRINDLE_BOOST_INCLUDE_DIR}/boost/regex.hpp" "${BRINDLE_BOOST_INCLUDE_DIR}/boost/regex_fwd.hpp"
              "${BRINDLE_BOOST_INCLUDE_DIR}/boost/regex"
         DESTINATION "${BRINDLE_BOOST_COPY}/boost")
    target_include_directories(brindle_boost_regex SYSTEM INTERFACE "${BRINDLE_BOOST_COPY}")
else()
    target_include_directories(brindle_boost_regex SYSTEM INTERFACE "${BRINDLE_BOOST_INCLUDE_DIR}")
endif()
target_compile_definitions(brindle_boost_regex INTERFACE BOOST_REGEX_STANDALONE)
