# Particles: stepping a world of live pieces, and the frame cost of a particle system with none.
if(TARGET hc_particles)
  hc_bench(bench_particles SOURCES ${CMAKE_CURRENT_LIST_DIR}/particles.cpp DEPS hc_particles hc_core)
endif()
