# The Qt-free core of commands, keys, menus and prompts, for brisvel_app_core.
set(BRISVEL_APP_PURE_SOURCES
  commands.cpp
  key_decoder.cpp
  menu_model.cpp
  page_range.cpp
  prompt.cpp)
