# Every level of the build: load time and simulated frames per second.
if(TARGET hc_app)
  hc_bench(bench_levels SOURCES ${CMAKE_CURRENT_LIST_DIR}/levels.cpp DEPS hc_app)
endif()
