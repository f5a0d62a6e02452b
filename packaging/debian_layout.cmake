# Run by CPack on the staged files, before it packs them: what Debian wants
# that `cmake --install` should not do. Manual page and changelog are
# compressed at the highest level and without a time stamp, so that the
# same sources make the same package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(docs ${root}/share/doc/${CPACK_PACKAGE_NAME})

function(epromasm_gzip from to)
  execute_process(COMMAND gzip -n -9 -c ${from} OUTPUT_FILE ${to} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${from}: ${status}")
  endif()
  file(CHMOD ${to} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(page ${root}/share/man/man1/epromasm.1)
if(NOT EXISTS ${page})
  message(FATAL_ERROR "no manual page staged at ${page}")
endif()
epromasm_gzip(${page} ${page}.gz)
file(REMOVE ${page})

epromasm_gzip(${CPACK_EPROMASM_CHANGELOG} ${docs}/changelog.Debian.gz)

set(overrides ${root}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_EPROMASM_OVERRIDES} ${overrides}/${CPACK_PACKAGE_NAME})
file(CHMOD ${overrides}/${CPACK_PACKAGE_NAME} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
