# The code's layers as libraries: each sees only its own headers and those of
# the layers it uses, through a folder of links made for it in the build
# (build/layers/TARGET/FOLDER -> src/FOLDER). An include of a higher layer's
# header then finds no file and does not build.
#
#   tilvex_layer(TARGET FOLDERS f... [SOURCES s...] [USES lower targets...])
#
# FOLDERS are the layer's own folders under src/. A layer with no sources is
# header-only (an INTERFACE library).
function(tilvex_layer target)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;SOURCES;USES" ${ARGN})
  set(view ${PROJECT_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${LAYER_FOLDERS})
    if(NOT EXISTS ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  if(LAYER_SOURCES)
    list(TRANSFORM LAYER_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
    add_library(${target} STATIC ${LAYER_SOURCES})
    target_include_directories(${target} PUBLIC ${view})
    target_link_libraries(${target} PUBLIC ${LAYER_USES})
    # The programs throw nothing and need no C++ runtime: without exception
    # tables, no library call (a sort's scratch buffer) pulls in the unwinder,
    # in a sanitizer build too.
    if(NOT MSVC)
      target_compile_options(${target} PRIVATE -fno-exceptions)
    endif()
    # The fuzz harness builds every layer's sources once more, instrumented.
    set_property(GLOBAL APPEND PROPERTY TILVEX_LAYER_SOURCES ${LAYER_SOURCES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${view})
    target_link_libraries(${target} INTERFACE ${LAYER_USES})
  endif()
endfunction()
