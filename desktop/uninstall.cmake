# cmake --build build --target uninstall: removes each file that the last
# install from this build put in place, as build/install_manifest.txt lists
# them (the samples in the program folder's sample/ among them), and leaves
# the record files in the program folder, which hold the user's roster and
# job table, and anything else the user put there. Set by the uninstall
# target:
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
set(removed_from "")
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
    list(APPEND removed_from "${folder}")
    # A link is removed as such, also when what it leads to is gone.
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        file(REMOVE "${path}")
        message(STATUS "Removed: ${path}")
    else()
        message(STATUS "Already gone: ${path}")
    endif()
endforeach()

# The names in folder, hidden ones too, sorted. Not a glob, which takes
# the characters [, ] and ? of the folder's own path for a pattern.
function(entries_of folder result)
    execute_process(COMMAND find "${folder}" -mindepth 1 -maxdepth 1 -printf "%f\\n"
                    OUTPUT_VARIABLE names ERROR_QUIET)
    string(REGEX REPLACE "\n$" "" names "${names}")
    string(REPLACE "\n" ";" names "${names}")
    list(SORT names)
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Removes folder only while it is empty: rmdir refuses a folder that holds
# anything, and a link, whatever a look at the folder before found.
function(remove_empty_dir folder)
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        message(STATUS "Removed: ${folder}")
    endif()
endfunction()

list(REMOVE_DUPLICATES program_dirs)
foreach(program IN LISTS program_dirs)
    # The program's own folders inside its folder (sample/) go once the
    # install's files have left them empty, the deepest first; one the user
    # put a file in stays.
    set(inner "")
    foreach(folder IN LISTS removed_from)
        string(FIND "${folder}" "${program}/" at)
        while(at EQUAL 0)
            list(APPEND inner "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
            string(FIND "${folder}" "${program}/" at)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES inner)
    list(SORT inner ORDER DESCENDING)
    foreach(folder IN LISTS inner)
        remove_empty_dir("${folder}")
    endforeach()

    if(NOT IS_DIRECTORY "${program}")
        continue()
    endif()
    entries_of("${program}" left)
    if(left)
        list(JOIN left ", " names)
        message(STATUS "Kept: your record files in ${program} (${names}); "
                       "delete the folder yourself once you no longer need them.")
    else()
        remove_empty_dir("${program}")
    endif()
endforeach()
