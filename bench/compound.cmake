# Adding colliders to one body (a compound), in the world and through scene objects.
if(TARGET hc_physics)
  hc_bench(bench_compound SOURCES ${CMAKE_CURRENT_LIST_DIR}/compound.cpp DEPS hc_physics hc_core)
endif()
