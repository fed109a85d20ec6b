# Each layer sees its own headers and those of the layers below it; a header of a layer above
# it is not found, so such an include fails to compile. Run by ctest as Layers.UpwardIncludes:
#   cmake -DCXX=... -DSRC=<repo>/src -DWORK=<dir> -DINC_<layer>=<include dirs> ... -P check.cmake
# The layers, bottom to top. The SDL back end sits on platform and is seen only by app.
set(order platform state interaction monetisation shell levels app)
set(dir_platform platform/core)
set(dir_sdl platform/backend/sdl)
foreach(layer state interaction monetisation shell levels app)
  set(dir_${layer} ${layer})
endforeach()

file(MAKE_DIRECTORY ${WORK})
set(failures "")

# One header of each layer stands for it.
foreach(layer ${order} sdl)
  file(GLOB_RECURSE headers RELATIVE ${SRC} ${SRC}/${dir_${layer}}/*.h)
  list(SORT headers)
  list(GET headers 0 header_${layer})
endforeach()

# probe(LAYER HEADER EXPECT): preprocess an include of HEADER with LAYER's include directories.
function(probe layer header expect)
  set(file ${WORK}/${layer}_probe.cpp)
  file(WRITE ${file} "#include \"${header}\"\n")
  set(flags)
  foreach(dir ${INC_${layer}})
    list(APPEND flags -I${dir})
  endforeach()
  execute_process(COMMAND ${CXX} -std=c++20 -E ${flags} ${file} -o ${WORK}/${layer}_probe.i
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect STREQUAL "sees" AND NOT rc EQUAL 0)
    set(failures "${failures}\n  ${layer} cannot include its own or a lower layer's ${header}: ${err}" PARENT_SCOPE)
  elseif(expect STREQUAL "blind")
    if(rc EQUAL 0)
      set(failures "${failures}\n  ${layer} can include ${header}, a layer above it" PARENT_SCOPE)
    elseif(NOT err MATCHES "No such file")
      set(failures "${failures}\n  ${layer} including ${header} failed for another reason: ${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(below "")
set(above ${order} sdl)
foreach(layer ${order})
  list(APPEND below ${layer})
  list(REMOVE_ITEM above ${layer})
  if(layer STREQUAL "app")
    list(APPEND below sdl)
    list(REMOVE_ITEM above sdl)
  endif()
  foreach(other ${below})
    probe(${layer} ${header_${other}} sees)
  endforeach()
  foreach(other ${above})
    probe(${layer} ${header_${other}} blind)
  endforeach()
endforeach()
probe(sdl ${header_platform} sees)
probe(sdl ${header_sdl} sees)
probe(sdl ${header_state} blind)

# A relative include could climb out of a layer's folder; none may.
file(GLOB_RECURSE sources ${SRC}/*.h ${SRC}/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbing)
    set(failures "${failures}\n  ${source}: ${climbing}")
  endif()
endforeach()

# The game talks to the screen through plat::FrontEnd: no file of app pulls in an SDL header,
# not even through a header of the back end's (app's own headers come in through its sources).
set(app_flags)
foreach(dir ${INC_app})
  list(APPEND app_flags -I${dir})
endforeach()
file(GLOB_RECURSE app_sources ${SRC}/app/*.cpp)
foreach(source ${app_sources})
  execute_process(COMMAND ${CXX} -std=c++20 -M ${app_flags} ${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    set(failures "${failures}\n  ${source} does not preprocess: ${err}")
  elseif(deps MATCHES "[/ ](SDL[A-Za-z0-9_]*\\.h)")
    set(failures "${failures}\n  ${source} includes ${CMAKE_MATCH_1}: the window is the back end's (plat::FrontEnd)")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Layer check failed:${failures}")
endif()
message(STATUS "Every layer sees only itself and the layers below it, and app no SDL header")
