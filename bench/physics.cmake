# Our physics world against raw Bullet stepping the same bodies.
if(TARGET hc_physics)
  if(NOT TARGET PkgConfig::BULLET)
    pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
  endif()
  hc_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics.cpp DEPS hc_physics hc_core PkgConfig::BULLET)
endif()
