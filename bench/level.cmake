# Whole levels headless: scene load time and simulated frames per second.
if(TARGET hc_app)
  hc_bench(bench_level SOURCES ${CMAKE_CURRENT_LIST_DIR}/level.cpp DEPS hc_app)
endif()
