# Profile store: cost of a read, a committed write, a transaction, an open, the per-frame refresh
# and a write that meets another process's lock.
find_package(SQLite3 REQUIRED)
hc_bench(bench_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/store.cpp DEPS hc_services SQLite::SQLite3)
