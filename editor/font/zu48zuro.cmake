# SPDX-License-Identifier: MIT
# Generates the calculator font ZU48Zuro from Debian's DejaVu fonts at build
# time and compiles it into tarvik_editor's resources as :/fonts/ZU48Zuro.ttf.
# Included from editor/CMakeLists.txt, after tarvik_editor is defined.

# fontTools comes with Debian's python3-fonttools, for /usr/bin/python3; the
# python3 first on PATH may be another interpreter without it.
if(NOT TARVIK_FONT_PYTHON)
    find_program(TARVIK_PATH_PYTHON3 python3)
    mark_as_advanced(TARVIK_PATH_PYTHON3)
    foreach(candidate /usr/bin/python3 ${TARVIK_PATH_PYTHON3})
        execute_process(COMMAND ${candidate} -c "import fontTools.subset"
            RESULT_VARIABLE imported OUTPUT_QUIET ERROR_QUIET)
        if(imported EQUAL 0)
            set(TARVIK_FONT_PYTHON ${candidate} CACHE FILEPATH
                "Python interpreter with fontTools, for generating the calculator font")
            break()
        endif()
    endforeach()
    if(NOT TARVIK_FONT_PYTHON)
        message(FATAL_ERROR "No python3 with fontTools found: install python3-fonttools "
            "(scripts/setup.sh does) or set TARVIK_FONT_PYTHON.")
    endif()
endif()

set(TARVIK_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "Directory of DejaVuSansMono.ttf and DejaVuSans.ttf (fonts-dejavu-core)")
set(dejavu_mono ${TARVIK_DEJAVU_DIR}/DejaVuSansMono.ttf)
set(dejavu_sans ${TARVIK_DEJAVU_DIR}/DejaVuSans.ttf)
foreach(source ${dejavu_mono} ${dejavu_sans})
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${source} is missing: install fonts-dejavu-core "
            "(scripts/setup.sh does) or set TARVIK_DEJAVU_DIR.")
    endif()
endforeach()

set(font_script ${CMAKE_CURRENT_SOURCE_DIR}/font/make_zu48zuro.py)
set(font_file ${CMAKE_CURRENT_BINARY_DIR}/ZU48Zuro.ttf)
add_custom_command(OUTPUT ${font_file}
    COMMAND ${TARVIK_FONT_PYTHON} ${font_script} ${font_file} ${dejavu_mono} ${dejavu_sans}
    DEPENDS ${font_script} ${dejavu_mono} ${dejavu_sans}
    COMMENT "Generating the calculator font ZU48Zuro"
    VERBATIM)

# For a static library, Qt puts the resource into an object library that
# every program linking tarvik_editor links, so no Q_INIT_RESOURCE is needed.
qt_add_resources(tarvik_editor calculator_font
    PREFIX /fonts
    BASE ${CMAKE_CURRENT_BINARY_DIR}
    FILES ${font_file})
