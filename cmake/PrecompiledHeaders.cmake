# Most of a source's compile time is spent reading the same standard, wxWidgets and gtest headers;
# the large libraries and test programs read them once, from a precompiled header of their own.
# Every source still includes what it uses: the precompiled header only saves the reading, and a
# build without it (-DTQB_PRECOMPILED_HEADERS=OFF) shows a missing include.
option(TQB_PRECOMPILED_HEADERS "Precompile the common headers of the large libraries and test programs" ON)

set(tqb_pch_headless <algorithm> <chrono> <filesystem> <functional> <map> <memory> <mutex> <set> <string>
                     <thread> <vector> <wx/string.h>)
# The window headers most of the main program's sources include.
set(tqb_pch_windows <wx/button.h> <wx/dialog.h> <wx/frame.h> <wx/panel.h> <wx/sizer.h> <wx/stattext.h>
                    <wx/textctrl.h>)

# tqb_precompile(TARGET KIND...): KIND is headless (the standard headers and wxString), windows (the
# window headers as well) and gtest; a headless library's header never reaches a window header.
function(tqb_precompile target)
  if(NOT TQB_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers)
  foreach(kind IN LISTS ARGN)
    if(kind STREQUAL headless)
      list(APPEND headers ${tqb_pch_headless})
    elseif(kind STREQUAL windows)
      list(APPEND headers ${tqb_pch_windows})
    elseif(kind STREQUAL gtest)
      list(APPEND headers <gtest/gtest.h>)
    else()
      message(FATAL_ERROR "tqb_precompile: unknown kind ${kind}")
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
