# Run by cpack before it builds the .deb: Debian installs manual pages
# compressed, by gzip -9n (no name or time stamp, so the package is the same
# from build to build). A plain `cmake --install` keeps them as they are.
file(GLOB_RECURSE pages LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
