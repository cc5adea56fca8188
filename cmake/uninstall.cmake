# make uninstall: removes the files the last install wrote, as its manifest
# lists them, and the folders that belong to tal alone once empty.
# The manifest lists the paths without DESTDIR, which is taken from the
# environment as at the install.
# cmake -DMANIFEST=build/install_manifest.txt -P cmake/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} not found")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders)
foreach(f ${files})
  set(f "$ENV{DESTDIR}${f}")
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing ${f}")
    file(REMOVE "${f}")
  endif()
  get_filename_component(folder "${f}" DIRECTORY)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "tal")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
# rmdir removes a folder only when it is empty.
foreach(d ${folders})
  execute_process(COMMAND rmdir "${d}" RESULT_VARIABLE kept ERROR_QUIET)
  if(kept EQUAL 0)
    message(STATUS "Removing ${d}")
  endif()
endforeach()
