# Commands, keys, menus, page lists and prompts: plain C++, no window needed.
# The key test pins the decoder's constants to Qt's own key and modifier codes,
# and reads the command table's shortcuts as Qt's key sequences do.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
brisvel_test(app_pure_tests
  commands_test.cpp
  key_decoder_test.cpp
  page_choices_test.cpp
  outline_edit_test.cpp
  page_range_test.cpp
  print_pages_test.cpp
  prompt_test.cpp)
target_link_libraries(app_pure_tests PRIVATE brisvel_app_core Qt6::Core Qt6::Gui)
