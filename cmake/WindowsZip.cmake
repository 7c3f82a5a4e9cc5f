# The Windows users' zip: 32-bit/hushwarden.dll, 64-bit/hushwarden.dll, the
# README and the licence.
# usage: cmake -DOUT=zip -DSTAGE=dir -DDLL32=dll -DDLL64=dll -DREADME=md -DLICENSE=file -P WindowsZip.cmake
foreach(dll IN ITEMS "${DLL32}" "${DLL64}")
  if(NOT EXISTS "${dll}")
    message(FATAL_ERROR "${dll} is missing: build the Windows DLLs first (scripts/build.sh)")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/hushwarden/32-bit" "${STAGE}/hushwarden/64-bit")
file(COPY "${DLL32}" DESTINATION "${STAGE}/hushwarden/32-bit")
file(COPY "${DLL64}" DESTINATION "${STAGE}/hushwarden/64-bit")
file(COPY "${README}" "${LICENSE}" DESTINATION "${STAGE}/hushwarden")
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip hushwarden
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
