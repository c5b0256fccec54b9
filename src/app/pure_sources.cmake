# The Qt-free core of commands, keys, menus and prompts, for brisvel_app_core.
set(BRISVEL_APP_PURE_SOURCES
  commands.cpp
  key_decoder.cpp
  menu_model.cpp
  page_range.cpp
  prompt.cpp
  prompt/pending_output.cpp
  prompt/prompt_base.cpp
  prompt/tool_prompt.cpp
  features/annotate/note_prompt.cpp
  features/bookmarks/bookmark_prompt.cpp
  features/export/export_prompts.cpp
  features/open/password_prompt.cpp
  features/pages/page_prompts.cpp
  features/print/print_pages.cpp
  features/passwords/protect_prompt.cpp
  features/stamps/stamp_prompt.cpp)
