# starloom_require_x11(<what> [<component>...])
# For the parts that run the real program under a private X server: finds
# the X11 development files and the components named (as FindX11 spells
# them: Xtst for libxtst-dev), and leaves the calling folder with a STATUS
# message when one is missing, so a machine without them still builds and
# tests everything else.
macro(starloom_require_x11 what)
    find_package(X11)
    set(_starloom_x11_missing "")
    if(NOT X11_FOUND)
        list(APPEND _starloom_x11_missing libx11-dev)
    endif()
    foreach(_starloom_x11_component ${ARGN})
        if(NOT X11_${_starloom_x11_component}_FOUND)
            string(TOLOWER "lib${_starloom_x11_component}-dev" _starloom_x11_package)
            list(APPEND _starloom_x11_missing ${_starloom_x11_package})
        endif()
    endforeach()
    if(_starloom_x11_missing)
        list(JOIN _starloom_x11_missing " and " _starloom_x11_missing)
        message(STATUS "${what} left out: they need ${_starloom_x11_missing}")
        return()
    endif()
endmacro()
