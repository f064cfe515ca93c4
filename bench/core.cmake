# Engine core: calls by name (send-message, a delayed call scheduled and fired) and one frame of
# 10,000 trivial behaviours.
hc_bench(bench_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/core.cpp DEPS hc_core)
