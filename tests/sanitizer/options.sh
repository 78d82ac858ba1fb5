# Sourced by the scripts that run sanitizer builds (scripts/test, tools/fuzz/run, the soak and crash tests):
# every fault stops the program with a stack, and leaks count except the libraries' own (lsan.supp).
# Sourced from the repository's root.
sanitizer_dir=$(pwd)/tests/sanitizer
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
