# Run by `cmake --install` (and by cpack) after the program itself is in
# place: gives a program folder without record files the sample ones. Set by
# the caller:
#   STARLOOM_PROGRAM_DIR      the program folder, under the prefix
#   STARLOOM_SAMPLE_DIR       the sample stat.ini and idol.ini
# CMAKE_INSTALL_PREFIX is the prefix of this install, given with --prefix or
# at configure time; DESTDIR, when set, is put before it.

# The record files live beside the program; the sample ones are only a
# start, so a folder that holds either file already, even as a broken link,
# is left as it is.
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
    # file(COPY), not file(INSTALL): the files are the user's from now on
    # and stay out of the install manifest.
    message(STATUS "Sample record files: ${installed_dir}/stat.ini, ${installed_dir}/idol.ini")
    file(COPY "${STARLOOM_SAMPLE_DIR}/stat.ini" "${STARLOOM_SAMPLE_DIR}/idol.ini"
         DESTINATION "${installed_dir}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
