# People patrolling with state machines and spiders on paths, in a walled room, headless.
if(TARGET hc_npc AND TARGET hc_spline)
  hc_bench(bench_npc SOURCES ${CMAKE_CURRENT_LIST_DIR}/npc.cpp DEPS hc_npc hc_spline hc_physics hc_anim hc_core)
endif()
