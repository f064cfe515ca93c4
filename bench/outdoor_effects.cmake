# The garden with live fire and water effects: frame cost headless and drawn.
if(TARGET hc_app)
  hc_bench(bench_outdoor_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/outdoor_effects.cpp DEPS hc_app)
endif()
