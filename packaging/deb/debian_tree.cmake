# SPDX-License-Identifier: MIT
# Run by cpack before it packs the .deb: puts the staged install into the
# shape Debian installs. A plain `cmake --install` keeps the plain layout.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(source "${CPACK_HANFOLD_SOURCE_DIR}/packaging/deb")
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  message(FATAL_ERROR "The package needs a maintainer: configure with "
                      "-DHANFOLD_MAINTAINER=\"Name <address>\"")
endif()

# gzip -9n: no name or time stamp, so the package is the same from build to
# build.
function(gzip_to from to)
  execute_process(COMMAND gzip -9nc "${from}" OUTPUT_FILE "${to}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Manual pages compressed.
file(GLOB_RECURSE pages LIST_DIRECTORIES false "${root}/usr/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  gzip_to("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()

# Programs stripped as dh_strip does, the compiler's notes too.
file(GLOB programs LIST_DIRECTORIES false "${root}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_HANFOLD_STRIP}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Documentation lives in /usr/share/doc/hanfold; TeX's doc tree keeps a link
# to each file there, which is where texdoc looks.
set(doc "${root}/usr/share/doc/hanfold")
set(tex_doc "${root}/usr/share/texmf/doc/lualatex/hanfold")
file(MAKE_DIRECTORY "${doc}")
file(GLOB manuals LIST_DIRECTORIES false "${tex_doc}/*")
foreach(manual IN LISTS manuals)
  get_filename_component(name "${manual}" NAME)
  file(RENAME "${manual}" "${doc}/${name}")
  file(RELATIVE_PATH target "${tex_doc}" "${doc}/${name}")
  file(CREATE_LINK "${target}" "${manual}" SYMBOLIC)
endforeach()

# Each manual registered with doc-base, as menus and doc viewers read it.
file(GLOB pdfs LIST_DIRECTORIES false "${doc}/*.pdf")
foreach(pdf IN LISTS pdfs)
  get_filename_component(name "${pdf}" NAME_WE)
  get_filename_component(file "${pdf}" NAME)
  file(WRITE "${root}/usr/share/doc-base/hanfold.${name}" "Document: ${name}
Title: The hanfold package: hanfold's output typeset with LuaLaTeX (${file})
Author: The hanfold authors
Abstract: How to typeset Tarnel TeX, the output of hanfold and uhanfold,
 with real Hangul on LuaLaTeX, with the package's options and messages.
Section: Typesetting

Format: PDF
Files: /usr/share/doc/hanfold/${file}
")
endforeach()

file(COPY_FILE "${source}/copyright" "${doc}/copyright")
file(MAKE_DIRECTORY "${root}/usr/share/lintian/overrides")
file(COPY_FILE "${source}/lintian-overrides" "${root}/usr/share/lintian/overrides/hanfold")

# The changelog's first entry is this version's, signed by the maintainer.
file(STRINGS "${source}/changelog" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^hanfold \\(${CPACK_HANFOLD_VERSION}\\) ")
  message(FATAL_ERROR "packaging/deb/changelog begins \"${first_line}\": "
                      "give version ${CPACK_HANFOLD_VERSION} an entry")
endif()
file(READ "${source}/changelog" changelog)
string(REPLACE "@MAINTAINER@" "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" changelog "${changelog}")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/changelog.Debian" "${changelog}")
gzip_to("${CPACK_TOPLEVEL_DIRECTORY}/changelog.Debian" "${doc}/changelog.Debian.gz")
