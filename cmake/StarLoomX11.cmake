# starloom_find_x11(<result> [<component>...])
# For the parts that run the real program under a private X server: finds
# the X11 development files and the components named (as FindX11 spells
# them: Xtst for libxtst-dev), and sets <result> to the Debian packages that
# are missing, joined by " and ", or to an empty string.
function(starloom_find_x11 result)
    find_package(X11)
    set(missing "")
    if(NOT X11_FOUND)
        list(APPEND missing libx11-dev)
    endif()
    foreach(component ${ARGN})
        if(NOT X11_${component}_FOUND)
            string(TOLOWER "lib${component}-dev" package)
            list(APPEND missing ${package})
        endif()
    endforeach()
    list(JOIN missing " and " missing)
    set(${result} "${missing}" PARENT_SCOPE)
endfunction()

# starloom_require_x11(<what> [<component>...])
# Leaves the calling folder with a STATUS message when starloom_find_x11
# finds something missing, so a machine without them still builds and tests
# everything else.
macro(starloom_require_x11 what)
    starloom_find_x11(_starloom_x11_missing ${ARGN})
    if(_starloom_x11_missing)
        message(STATUS "${what} left out: they need ${_starloom_x11_missing}")
        return()
    endif()
endmacro()
