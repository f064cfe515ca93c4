# Rendered frames per second of a low-poly scene with shadows, fog and labels at 1280x720.
if(TARGET hc_render)
  hc_bench(bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render.cpp DEPS hc_render)
endif()
