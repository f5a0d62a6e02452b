# The Debian package, made by `cpack -G DEB` in a build of the program
# preset: the program, its manual page, the Vim and Neovim runtime files, the
# README and Debian's own files (copyright, changelog, lintian overrides).
set(EPROMASM_DEBIAN ${CMAKE_CURRENT_LIST_DIR}/debian)

# The changelog's newest entry names the version the package carries, so a
# new project version without its entry stops here rather than in lintian.
file(STRINGS ${EPROMASM_DEBIAN}/changelog EPROMASM_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT EPROMASM_CHANGELOG_TOP MATCHES "^epromasm \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the newest entry is not ${PROJECT_VERSION}: ${EPROMASM_CHANGELOG_TOP}")
endif()

set(CPACK_PACKAGE_NAME epromasm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Seed 9da2b3ec maintainers <maintainers@users.noreply.c-seed-9da2b3ec.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pass cross-assembler for a processor with its program in four EPROMs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "epromasm reads one assembly source and writes a listing, with every line's
address, code bytes and errors, and four raw EPROM images. It reads the
images back into a source (-d), prints a memory map (-m), and speaks the
Language Server Protocol (--lsp) for editors.

The package carries the Vim runtime files (file type, highlighting, :make)
and, for Neovim, the same files and a language client plugin.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A static program depends on nothing; one linked against the system's C
# library depends on what dpkg-shlibdeps finds.
if(NOT EPROMASM_LINKS_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian compresses manual pages and changelogs; `cmake --install` leaves the
# page as it is, so the compressing happens in the package's staging tree.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake)
set(CPACK_EPROMASM_CHANGELOG ${EPROMASM_DEBIAN}/changelog)
set(CPACK_EPROMASM_OVERRIDES ${EPROMASM_DEBIAN}/lintian-overrides)

install(FILES README.md ${EPROMASM_DEBIAN}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
