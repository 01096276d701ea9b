# wxWidgets through wx-config: wx::base for the headless programs, wx::gui for the main program.
find_program(WX_CONFIG wx-config REQUIRED)

function(tqb_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  # Shared code is compiled once for headless and window programs alike; only the headless
  # programs' own sources say wxUSE_GUI=0 (wx::headless), what they link keeps them off GTK.
  list(REMOVE_ITEM cxxflags "-DwxUSE_GUI=0")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  add_library(wx::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(wx::${name} PROPERTIES
    INTERFACE_COMPILE_OPTIONS "${cxxflags}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()

tqb_wx_target(base "base")
tqb_wx_target(gui "core,base,adv,aui,html,richtext,xml")

add_library(wx::headless INTERFACE IMPORTED GLOBAL)
set_target_properties(wx::headless PROPERTIES INTERFACE_COMPILE_DEFINITIONS "wxUSE_GUI=0")
