# Tests that do not need the window link only their own subsystem.
set(PELMIK_TEST_LIBS_tst_runtime pelmik_runtime)
