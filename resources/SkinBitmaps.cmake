# The skin bitmaps: resource id, name (the file resources/generated/NAME.bmp,
# drawn by editor/SkinArt.cpp) and size in pixels. This list is the one
# place these facts are written. At configure time it becomes
#   generated/SkinManifest.h  the ids (level-bar: levelBarBitmapId), names and
#                             sizes for the code (through editor/SkinBitmaps.h);
#   generated/SkinBitmaps.rc  the bitmap lines of the Windows resource script;
# and, for the Linux library, the list of files built in as byte arrays.
set(HW_SKIN_BITMAPS
  "107 level-bar 13 257"
  "111 log-face 23 14"
  "114 soft-face 23 14"
  "117 glow 44 18"
  "118 fader-handle 19 34"
  "119 small-handle 13 21"
  "123 speaker 15 23"
  "124 speaker-pressed 15 23"
  "125 background 362 283"
)

# level-bar -> levelBar
function(hw_camel_case name out)
  string(REGEX MATCHALL "[^-]+" words "${name}")
  set(result "")
  foreach(word IN LISTS words)
    if(result STREQUAL "")
      set(result "${word}")
    else()
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND result "${first}${rest}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Writes the manifest header and the resource lines into DIR/generated and
# sets HW_SKIN_IDS and HW_SKIN_PATHS (parallel lists) for the Linux embedding.
function(hw_skin_manifest dir source_dir)
  set(ids "")
  set(rows "")
  set(rc "// Generated from HW_SKIN_BITMAPS (resources/SkinBitmaps.cmake); do not edit.\n")
  set(id_list "")
  set(path_list "")
  list(LENGTH HW_SKIN_BITMAPS count)
  foreach(row IN LISTS HW_SKIN_BITMAPS)
    string(REPLACE " " ";" fields "${row}")
    list(GET fields 0 id)
    list(GET fields 1 name)
    list(GET fields 2 width)
    list(GET fields 3 height)
    hw_camel_case(${name} camel)
    string(APPEND ids "    ${camel}BitmapId = ${id},\n")
    string(APPEND rows "    {${camel}BitmapId, \"${name}\", ${width}, ${height}},\n")
    string(APPEND rc "${id} BITMAP \"resources/generated/${name}.bmp\"\n")
    list(APPEND id_list ${id})
    list(APPEND path_list ${source_dir}/resources/generated/${name}.bmp)
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/generated/SkinManifest.h CONTENT
"// Generated from HW_SKIN_BITMAPS (resources/SkinBitmaps.cmake); do not edit.
// Included by editor/SkinBitmaps.h, which declares SkinBitmapFile.
enum SkinBitmapId : int {
${ids}};

inline constexpr SkinBitmapFile skinBitmapFiles[${count}] = {
${rows}};
" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/generated/SkinBitmaps.rc CONTENT "${rc}" @ONLY)
  set(HW_SKIN_IDS "${id_list}" PARENT_SCOPE)
  set(HW_SKIN_PATHS "${path_list}" PARENT_SCOPE)
endfunction()
