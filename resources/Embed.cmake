# Writes a C++ source that holds files as byte arrays, for the Linux library,
# which carries its font and skin bitmaps inside itself.
# usage: cmake -DOUT=file.cpp -DENTRIES="symbol=path;symbol=path" [-DTABLE=name -DIDS="id,id"] -P Embed.cmake
# Each symbol gets `const unsigned char symbol[]` and `std::size_t symbolSize`.
# With TABLE, the source also defines `const EmbeddedFile TABLE[]` (see
# resources/EmbeddedFile.h), one row {id, bytes, size} per entry in order,
# and `std::size_t TABLECount`.
set(text "// Generated from the files named below by resources/Embed.cmake; do not edit.\n#include <cstddef>\n")
if(TABLE)
  string(APPEND text "\n#include \"resources/EmbeddedFile.h\"\n")
  string(REPLACE "," ";" IDS "${IDS}")
endif()
set(rows "")
set(count 0)
foreach(entry IN LISTS ENTRIES)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  set(symbol "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" hex "${hex}")
  get_filename_component(name "${path}" NAME)
  string(APPEND text "\n// ${name}\nextern const unsigned char ${symbol}[] = {\n${hex}\n};\nextern const std::size_t ${symbol}Size = ${bytes};\n")
  if(TABLE)
    list(GET IDS ${count} id)
    string(APPEND rows "    {${id}, ${symbol}, ${bytes}},\n")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(TABLE)
  string(APPEND text "\nextern const EmbeddedFile ${TABLE}[] = {\n${rows}};\nextern const std::size_t ${TABLE}Count = ${count};\n")
endif()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
