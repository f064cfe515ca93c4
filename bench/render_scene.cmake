# Frames per second of the showcase scene as the game draws it (scene, render system, UI).
if(TARGET hc_app)
  hc_bench(bench_render_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_scene.cpp DEPS hc_app)
endif()
