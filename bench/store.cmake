# Profile store: cost of a read, a committed write, a batch and an open.
hc_bench(bench_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/store.cpp DEPS hc_services)
