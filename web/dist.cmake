# Writes DIST/NAME, holding exactly FILES from SITE, and DIST/NAME.zip with that folder in it.
# Run by the web-dist target: cmake -DSITE=... -DDIST=... -DNAME=... -DFILES=a;b -P dist.cmake
file(REMOVE_RECURSE ${DIST}/${NAME})
file(REMOVE ${DIST}/${NAME}.zip)
file(MAKE_DIRECTORY ${DIST}/${NAME})
set(members "")
foreach(f ${FILES})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "${SITE}/${f} is missing: the page's build did not finish")
  endif()
  file(COPY ${SITE}/${f} DESTINATION ${DIST}/${NAME})
  list(APPEND members ${NAME}/${f})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${members}
                WORKING_DIRECTORY ${DIST} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${DIST}/${NAME}.zip")
endif()
