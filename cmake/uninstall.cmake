# SPDX-License-Identifier: MIT
# Removes what the last `cmake --install` of this build put in place, as
# its install_manifest.txt lists it, then the program's own folders when
# they are left empty. Run by `cmake --build build --target uninstall`;
# honours DESTDIR as the install did.
if(NOT DEFINED TARVIK_INSTALL_MANIFEST)
    set(TARVIK_INSTALL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt)
endif()
if(NOT EXISTS ${TARVIK_INSTALL_MANIFEST})
    message(FATAL_ERROR "Nothing to uninstall: ${TARVIK_INSTALL_MANIFEST} is missing "
        "(run cmake --install first)")
endif()
file(STRINGS ${TARVIK_INSTALL_MANIFEST} installed)
set(folders)
foreach(file IN LISTS installed)
    set(path "$ENV{DESTDIR}${file}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
        message(STATUS "Removing ${path}")
        file(REMOVE "${path}")
        if(EXISTS "${path}")
            message(FATAL_ERROR "Cannot remove ${path}")
        endif()
    else()
        message(STATUS "Already gone: ${path}")
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    # Only folders of the program's own name; share/, bin/ and the icon
    # theme belong to everyone.
    if(name STREQUAL "tarvik")
        list(APPEND folders "${folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    file(GLOB left "${folder}/*")
    if(NOT left)
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()
