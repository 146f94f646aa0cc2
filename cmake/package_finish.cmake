# Run by CPack on the staged install, before it is packed: what each kind of
# package wants beyond a plain `cmake --install`.
#   DEB: programs without the sections Debian's own packaging strips too,
#        gzipped manual pages and changelog, the licence as Debian's copyright
#        file (which holds its text).
#   ZIP: the manual pages as HTML beside the programs, for Windows, which has
#        no man.
cmake_minimum_required(VERSION 3.25)
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package_finish: '${ARGN}' failed (${status})")
  endif()
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(usr "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(doc "${usr}/${CPACK_TILVEX_DOCDIR}")
  if(CPACK_TILVEX_STRIP)
    file(GLOB programs "${usr}/bin/*")
    foreach(program IN LISTS programs)
      run(${CPACK_TILVEX_STRIP} --remove-section=.comment --remove-section=.note "${program}")
    endforeach()
  endif()
  file(GLOB_RECURSE pages "${usr}/${CPACK_TILVEX_MANDIR}/*.[1-9]")
  foreach(page IN LISTS pages)
    run(${CPACK_TILVEX_GZIP} -9nf "${page}")
  endforeach()
  file(REMOVE "${doc}/LICENSE")
  file(COPY "${CPACK_TILVEX_PACKAGE_FILES}/copyright" "${CPACK_TILVEX_PACKAGE_FILES}/changelog" DESTINATION "${doc}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  run(${CPACK_TILVEX_GZIP} -9nf "${doc}/changelog")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  if(NOT CPACK_TILVEX_MANDOC)
    message(FATAL_ERROR "package_finish: the zip's HTML manual pages need mandoc (Debian: mandoc)")
  endif()
  file(GLOB_RECURSE pages "${stage}/*.[1-9]")
  foreach(page IN LISTS pages)
    get_filename_component(name "${page}" NAME_WLE)
    run(${CPACK_TILVEX_MANDOC} -Thtml -Wunsupp "${page}" OUTPUT_FILE "${stage}/${name}.html")
    file(REMOVE "${page}")
    # The folders that held only manual pages go with them.
    get_filename_component(folder "${page}" DIRECTORY)
    while(NOT folder STREQUAL stage)
      file(GLOB left "${folder}/*")
      if(left)
        break()
      endif()
      file(REMOVE_RECURSE "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
endif()
