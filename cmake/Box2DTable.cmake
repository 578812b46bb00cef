# Box2D 2.4.1 (Debian's source package, unpacked by scripts/bootstrap into .deps/) built with the
# table settings the shot simulation depends on. The source is copied into the build tree and
# rewritten there; a rewrite that does not apply stops the configure.

set(BOX2D_SOURCE_DIR "${CMAKE_SOURCE_DIR}/.deps/box2d-2.4.1" CACHE PATH "Unpacked Box2D 2.4.1 source")
if(NOT EXISTS "${BOX2D_SOURCE_DIR}/include/box2d/b2_common.h")
  message(FATAL_ERROR "Box2D source not found at ${BOX2D_SOURCE_DIR}; run scripts/bootstrap")
endif()

set(_b2 "${CMAKE_BINARY_DIR}/box2d_table")
file(REMOVE_RECURSE "${_b2}")
file(COPY "${BOX2D_SOURCE_DIR}/include" "${BOX2D_SOURCE_DIR}/src" DESTINATION "${_b2}")

# _b2_rewrite(file old new): replace one exact text, failing loudly when it is not there.
function(_b2_rewrite relpath old new)
  set(path "${_b2}/${relpath}")
  file(READ "${path}" text)
  string(FIND "${text}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Box2D table setting not applied: '${old}' not found in ${relpath}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

_b2_rewrite(include/box2d/b2_common.h
  "#define b2_linearSlop			(0.005f * b2_lengthUnitsPerMeter)"
  "#define b2_linearSlop			(0.001f * b2_lengthUnitsPerMeter)")
_b2_rewrite(include/box2d/b2_common.h
  "#define b2_maxTranslation			(2.0f * b2_lengthUnitsPerMeter)"
  "#define b2_maxTranslation			(10.0f * b2_lengthUnitsPerMeter)")
_b2_rewrite(include/box2d/b2_common.h
  "#define b2_maxRotation				(0.5f * b2_pi)"
  "#define b2_maxRotation				(2.0f * b2_pi)")
_b2_rewrite(src/dynamics/b2_island.cpp
  "v *= 1.0f / (1.0f + h * b->m_linearDamping);"
  "v *= b2Clamp(1.0f - h * b->m_linearDamping, 0.0f, 1.0f);")
_b2_rewrite(src/dynamics/b2_island.cpp
  "w *= 1.0f / (1.0f + h * b->m_angularDamping);"
  "w *= b2Clamp(1.0f - h * b->m_angularDamping, 0.0f, 1.0f);")

# Worlds also step side by side on worker threads (the computer's shot search): the contact
# registers are filled once under a guard instead of behind an unguarded flag, and the solver's
# statistics counters (never read by the game) are kept per thread.
_b2_rewrite(src/dynamics/b2_contact.cpp
  "\tif (s_initialized == false)\n\t{\n\t\tInitializeRegisters();\n\t\ts_initialized = true;\n\t}\n"
  "\tstatic const bool registered = [] {\n\t\tInitializeRegisters();\n\t\ts_initialized = true;\n\t\treturn true;\n\t}();\n\t(void)registered;\n")
_b2_rewrite(src/collision/b2_time_of_impact.cpp
  "B2_API float b2_toiTime, b2_toiMaxTime;\nB2_API int32 b2_toiCalls, b2_toiIters, b2_toiMaxIters;\nB2_API int32 b2_toiRootIters, b2_toiMaxRootIters;"
  "B2_API thread_local float b2_toiTime, b2_toiMaxTime;\nB2_API thread_local int32 b2_toiCalls, b2_toiIters, b2_toiMaxIters;\nB2_API thread_local int32 b2_toiRootIters, b2_toiMaxRootIters;")
_b2_rewrite(src/collision/b2_distance.cpp
  "B2_API int32 b2_gjkCalls, b2_gjkIters, b2_gjkMaxIters;"
  "B2_API thread_local int32 b2_gjkCalls, b2_gjkIters, b2_gjkMaxIters;")

# The step's profile timers (b2Profile, which nothing here reads) ask the clock about a dozen times
# per step, a third of a whole shot's time on this table; the portable no-op timer is built instead.
# The shots come out bit for bit the same.
_b2_rewrite(src/common/b2_timer.cpp
  "#elif defined(__linux__) || defined (__APPLE__)\n\n#include <sys/time.h>"
  "#elif 0\n\n#include <sys/time.h>")

set(_b2_sources
  collision/b2_broad_phase.cpp collision/b2_chain_shape.cpp collision/b2_circle_shape.cpp
  collision/b2_collide_circle.cpp collision/b2_collide_edge.cpp collision/b2_collide_polygon.cpp
  collision/b2_collision.cpp collision/b2_distance.cpp collision/b2_dynamic_tree.cpp
  collision/b2_edge_shape.cpp collision/b2_polygon_shape.cpp collision/b2_time_of_impact.cpp
  common/b2_block_allocator.cpp common/b2_draw.cpp common/b2_math.cpp common/b2_settings.cpp
  common/b2_stack_allocator.cpp common/b2_timer.cpp
  dynamics/b2_body.cpp dynamics/b2_chain_circle_contact.cpp dynamics/b2_chain_polygon_contact.cpp
  dynamics/b2_circle_contact.cpp dynamics/b2_contact.cpp dynamics/b2_contact_manager.cpp
  dynamics/b2_contact_solver.cpp dynamics/b2_distance_joint.cpp dynamics/b2_edge_circle_contact.cpp
  dynamics/b2_edge_polygon_contact.cpp dynamics/b2_fixture.cpp dynamics/b2_friction_joint.cpp
  dynamics/b2_gear_joint.cpp dynamics/b2_island.cpp dynamics/b2_joint.cpp dynamics/b2_motor_joint.cpp
  dynamics/b2_mouse_joint.cpp dynamics/b2_polygon_circle_contact.cpp dynamics/b2_polygon_contact.cpp
  dynamics/b2_prismatic_joint.cpp dynamics/b2_pulley_joint.cpp dynamics/b2_revolute_joint.cpp
  dynamics/b2_weld_joint.cpp dynamics/b2_wheel_joint.cpp dynamics/b2_world.cpp
  dynamics/b2_world_callbacks.cpp rope/b2_rope.cpp)
list(TRANSFORM _b2_sources PREPEND "${_b2}/src/")

add_library(box2d_table STATIC ${_b2_sources})
add_library(carom::box2d_table ALIAS box2d_table)
target_include_directories(box2d_table SYSTEM PUBLIC "${_b2}/include" PRIVATE "${_b2}/src")
target_compile_options(box2d_table PRIVATE -ffp-contract=off -w)
