# Tests that do not need the window link only their own subsystem.
set(PELMIK_TEST_LIBS_tst_runtime pelmik_runtime)
set(PELMIK_TEST_LIBS_tst_query_url pelmik_check)
set(PELMIK_TEST_LIBS_tst_manual_check pelmik_check)
set(PELMIK_TEST_LIBS_tst_replace_all pelmik_linklist)
set(PELMIK_TEST_LIBS_tst_link_list pelmik_linklist)
set(PELMIK_TEST_LIBS_tst_link_file pelmik_linklist)
