# Run by `cmake --install` (and by cpack) after the program itself is in
# place: writes the desktop entry for where the program now is, and gives a
# program folder without record files the sample ones. Set by the caller:
#   STARLOOM_PROGRAM_DIR      the program folder, under the prefix
#   STARLOOM_DESKTOP_TEMPLATE starloom.desktop.in
#   STARLOOM_DESKTOP_BUILD    a folder of the build to write the entry in
#   STARLOOM_SAMPLE_DIR       the sample stat.ini and idol.ini
# CMAKE_INSTALL_PREFIX is the prefix of this install, given with --prefix or
# at configure time; DESTDIR, when set, is put before every path written but
# not into the entry, which names the program where it will run.

set(program_dir "${CMAKE_INSTALL_PREFIX}/${STARLOOM_PROGRAM_DIR}")
if(DEFINED ENV{STARLOOM_PACKAGE_PREFIX})
    # cpack installs into a folder of its own, which is not where the
    # archive will be unpacked (see cpackproject.cmake.in).
    set(program_dir "$ENV{STARLOOM_PACKAGE_PREFIX}/${STARLOOM_PROGRAM_DIR}")
endif()
set(executable "${program_dir}/starloom")

# The Exec key is a command line: a path of plain characters stands as it
# is, any other goes in double quotes with the characters special there
# escaped, and then, as in every string of the file, each backslash doubled
# and each % written twice, so no folder name can add to the command.
if(executable MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A desktop entry cannot name a program folder with a line break or a tab: ${program_dir}")
endif()
if(executable MATCHES "^[A-Za-z0-9/._+-]+$")
    set(exec_line "${executable}")
else()
    string(REPLACE "\\" "\\\\" quoted "${executable}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    set(exec_line "\"${quoted}\"")
    string(REPLACE "\\" "\\\\" exec_line "${exec_line}")
endif()
string(REPLACE "%" "%%" exec_line "${exec_line}")

# Written in a folder of this destination's own, so that installs into
# several places at once do not share the file.
set(STARLOOM_EXEC "${exec_line}")
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}|${exec_line}")
set(entry "${STARLOOM_DESKTOP_BUILD}/entry-${destination}/starloom.desktop")
configure_file("${STARLOOM_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${entry}")

# The record files live beside the program; the sample ones are only a
# start, so a folder that holds either file already is left as it is.
set(installed_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${STARLOOM_PROGRAM_DIR}")
set(has_records FALSE)
foreach(name stat.ini idol.ini)
    if(EXISTS "${installed_dir}/${name}" OR IS_SYMLINK "${installed_dir}/${name}")
        set(has_records TRUE)
    endif()
endforeach()
if(has_records)
    message(STATUS "Kept: the record files in ${installed_dir}")
else()
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${STARLOOM_PROGRAM_DIR}" TYPE FILE
         FILES "${STARLOOM_SAMPLE_DIR}/stat.ini" "${STARLOOM_SAMPLE_DIR}/idol.ini")
endif()
