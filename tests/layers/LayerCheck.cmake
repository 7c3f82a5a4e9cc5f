# The layers as the build enforces them: a file of each layer, compiled with
# that layer's include path (taken from its library target), finds the
# headers of its own layer and of those below and does not find a header of
# a layer above it.
# usage: cmake -DCOMPILER=c++ -DWORK=dir -DENGINE=a|b -DCORE=... -DPLATFORM=... -DEDITOR=... -P LayerCheck.cmake
file(MAKE_DIRECTORY ${WORK})
set(failures "")

function(probe layer includes header expect)
  string(REPLACE "|" ";" dirs "${includes}")
  set(flags "")
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  string(MAKE_C_IDENTIFIER "${layer}_${header}" name)
  set(source ${WORK}/${name}.cpp)
  file(WRITE ${source} "// A file of the ${layer} layer.\n#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${source}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "builds" AND NOT status EQUAL 0)
    set(failures "${failures}\n  a file of the ${layer} layer including ${header} should build, but:\n${err}" PARENT_SCOPE)
  elseif(expect STREQUAL "fails")
    if(status EQUAL 0)
      set(failures "${failures}\n  a file of the ${layer} layer including ${header} builds; the layer must not see it" PARENT_SCOPE)
    elseif(NOT err MATCHES "${header}: No such file")
      set(failures "${failures}\n  a file of the ${layer} layer including ${header} fails for another reason than the include path:\n${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

probe(engine "${ENGINE}" engine/GateEngine.h builds)
probe(engine "${ENGINE}" core/Parameters.h fails)
probe(engine "${ENGINE}" platform/gfx/Gfx.h fails)
probe(core "${CORE}" core/GateEffect.h builds)
probe(core "${CORE}" core/LookAhead.h builds)
probe(core "${CORE}" editor/GateEditor.h fails)
probe(core "${CORE}" editor/EditorGeometry.h fails)
probe(core "${CORE}" platform/Window.h fails)
probe(platform "${PLATFORM}" platform/headless/HeadlessWindow.h builds)
probe(platform "${PLATFORM}" core/Vst2.h fails)
probe(platform "${PLATFORM}" editor/EditorSkin.h fails)
probe(editor "${EDITOR}" editor/OffscreenEditor.h builds)
probe(editor "${EDITOR}" editor/SkinBitmaps.h builds)
probe(editor "${EDITOR}" host/Render.h fails)

if(failures)
  message(FATAL_ERROR "layer check:${failures}")
endif()
message(STATUS "every layer sees itself and the layers below, and no layer above")
