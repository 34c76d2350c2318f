# cmake --build build --target uninstall: removes each file that the last
# install from this build put in place, as build/install_manifest.txt lists
# them, and leaves the record files in the program folder, which hold the
# user's roster and job table. Set by the uninstall target:
#   STARLOOM_MANIFEST     the install manifest
#   STARLOOM_PROGRAM_DIR  the program folder, under the prefix

if(NOT EXISTS "${STARLOOM_MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${STARLOOM_MANIFEST} is missing, so this build installed nothing yet.")
endif()
file(STRINGS "${STARLOOM_MANIFEST}" installed)

# Whether folder is a program folder: ends in /STARLOOM_PROGRAM_DIR.
function(is_program_dir folder result)
    set(suffix "/${STARLOOM_PROGRAM_DIR}")
    string(LENGTH "${folder}" length)
    string(LENGTH "${suffix}" suffix_length)
    set(${result} FALSE PARENT_SCOPE)
    if(length GREATER_EQUAL suffix_length)
        math(EXPR start "${length} - ${suffix_length}")
        string(SUBSTRING "${folder}" ${start} -1 tail)
        if(tail STREQUAL suffix)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

set(program_dirs "")
foreach(path IN LISTS installed)
    if(path STREQUAL "")
        continue()
    endif()
    get_filename_component(name "${path}" NAME)
    get_filename_component(folder "${path}" DIRECTORY)
    is_program_dir("${folder}" in_program_dir)
    # Installs before the record files stayed out of the manifest listed
    # them too: they are the user's all the same.
    if(in_program_dir AND (name STREQUAL "stat.ini" OR name STREQUAL "idol.ini"))
        continue()
    endif()
    if(in_program_dir AND name STREQUAL "starloom")
        list(APPEND program_dirs "${folder}")
    endif()
    # A link is removed as such, also when what it leads to is gone.
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        file(REMOVE "${path}")
        message(STATUS "Removed: ${path}")
    else()
        message(STATUS "Already gone: ${path}")
    endif()
endforeach()

list(REMOVE_DUPLICATES program_dirs)
foreach(folder IN LISTS program_dirs)
    file(GLOB left RELATIVE "${folder}" LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(left)
        list(SORT left)
        list(JOIN left ", " names)
        message(STATUS "Kept: your record files in ${folder} (${names}); "
                       "delete the folder yourself once you no longer need them.")
    elseif(IS_DIRECTORY "${folder}")
        file(REMOVE_RECURSE "${folder}")
        message(STATUS "Removed: ${folder}")
    endif()
endforeach()
