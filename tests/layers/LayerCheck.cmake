# The layers as the build enforces them: a file of each layer, compiled with
# that layer's include path (taken from its library target), finds the
# headers of its own layer and of those below and does not find a header of
# a layer above it or beside it. The plan (CMakeLists.txt, "layers"): engine;
# core above engine; platform and resources beside them; editor above core,
# platform and resources; effect above editor; lv2 above core; lv2/ui above
# lv2 and editor; the renderer (host) above core alone.
# usage: cmake -DCOMPILER=c++ -DWORK=dir -DENGINE=a|b -DCORE=... -DPLATFORM=... -DRESOURCES=...
#        -DEDITOR=... -DEFFECT=... [-DLV2=... -DLV2UI=... -DHOST=...] -P LayerCheck.cmake
# A layer whose path is not given (not built in this configuration) is not probed.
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

# Each layer, with headers it must see and headers of layers above or beside
# it that it must not.
function(check layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SEES;BLIND")
  if(NOT DEFINED ${layer} OR "${${layer}}" STREQUAL "")
    return()
  endif()
  string(TOLOWER ${layer} name)
  foreach(header IN LISTS arg_SEES)
    probe(${name} "${${layer}}" ${header} builds)
  endforeach()
  foreach(header IN LISTS arg_BLIND)
    probe(${name} "${${layer}}" ${header} fails)
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check(ENGINE SEES engine/GateEngine.h
  BLIND core/Parameters.h platform/gfx/Gfx.h resources/ContextMenu.h)
check(CORE SEES core/GateEffect.h core/LookAhead.h engine/GateEngine.h
  BLIND editor/GateEditor.h editor/EditorGeometry.h resources/ContextMenu.h platform/Window.h
    effect/GateEffectEdit.h lv2/Lv2Ports.h host/Render.h)
check(PLATFORM SEES platform/MemoryCanvas.h platform/headless/HeadlessWindowServices.h
  BLIND core/Vst2.h engine/GateEngine.h editor/EditorSkin.h resources/ContextMenu.h)
check(RESOURCES SEES resources/ContextMenu.h
  BLIND core/Vst2.h engine/GateEngine.h platform/Window.h editor/EditorSkin.h)
check(EDITOR SEES editor/OffscreenEditor.h editor/SkinBitmaps.h core/GateEffect.h platform/MemoryCanvas.h
    resources/ContextMenu.h
  BLIND effect/GateEffectEdit.h lv2/Lv2Gate.h host/Render.h)
check(EFFECT SEES effect/GateEffectEdit.h editor/GateEditor.h core/GateEffect.h
  BLIND lv2/Lv2Gate.h host/Render.h)
check(LV2 SEES lv2/Lv2Gate.h lv2/Lv2UiLink.h core/GateEffect.h engine/GateEngine.h
  BLIND editor/GateEditor.h platform/Window.h resources/ContextMenu.h effect/GateEffectEdit.h host/Render.h)
check(LV2UI SEES lv2/ui/Lv2Editor.h lv2/Lv2UiLink.h editor/GateEditor.h platform/WindowServices.h
  BLIND effect/GateEffectEdit.h host/Render.h)
check(HOST SEES host/Render.h core/Parameters.h core/EditorPicture.h engine/ParameterUnits.h
  BLIND editor/GateEditor.h platform/Window.h resources/ContextMenu.h effect/GateEffectEdit.h lv2/Lv2Gate.h)

if(failures)
  message(FATAL_ERROR "layer check:${failures}")
endif()
message(STATUS "every layer sees itself and the layers below, and no layer above")
