# Smoke test of furbench: a tiny run (160x90, shells 1 and 2, two frames, both models) whose
# Markdown, JSON and plot data must carry the expected content: every workload with wall and
# CPU samples, the fragment counts of the same-triangle floor and the rectangle fill equal to
# ours', the same
# picture from every peer, and the Markdown blocks the READMEs embed. Timings are not checked.
cmake_minimum_required(VERSION 3.19)  # string(JSON) and IN_LIST
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(
  COMMAND ${FURBENCH} --sizes 160x90 --shells 1,2 --headline-shells 2 --frames 2 --demo-frames 2
          --warmup 1 --setup-reps 1 --models terrain,torus --run-dir ${RUN_DIR} --commit smoke --tag smoke
          --json ${OUT_DIR}/bench.json --markdown ${OUT_DIR}/bench.md --plot-data ${OUT_DIR}/bench.dat
  RESULT_VARIABLE status
  OUTPUT_VARIABLE report
  ERROR_VARIABLE progress)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "furbench exited with ${status}\n${report}\n${progress}")
endif()

# The Markdown on standard output holds the blocks of the Markdown file, verbatim.
file(READ ${OUT_DIR}/bench.md blocks)
string(FIND "${report}" "${blocks}" at)
if(at LESS 0)
  message(FATAL_ERROR "the printed report does not contain the Markdown blocks:\n${report}")
endif()
foreach(block headline workloads overlay fits coverage options startup)
  if(NOT blocks MATCHES "<!-- furbench:smoke:${block} -->\n.*<!-- end furbench:smoke:${block} -->")
    message(FATAL_ERROR "no Markdown block ${block}:\n${blocks}")
  endif()
endforeach()
foreach(model terrain torus)
  if(NOT blocks MATCHES "\\| 160 × 90 \\| ${model} \\| [0-9.]+ \\| [0-9.]+ \\| \\*\\*[0-9.]+\\*\\* \\([0-9.]+\\) \\| \\*\\*[0-9.]+\\*\\*")
    message(FATAL_ERROR "the headline has no row of figures for the ${model}:\n${blocks}")
  endif()
endforeach()
if(NOT blocks MATCHES "commit `smoke`")
  message(FATAL_ERROR "the tables do not name the commit measured:\n${blocks}")
endif()

file(READ ${OUT_DIR}/bench.json json)
function(require)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
  if(error)
    message(FATAL_ERROR "JSON: ${error}")
  endif()
  set(value "${value}" PARENT_SCOPE)
endfunction()
function(require_number)
  require(${ARGN})
  if(NOT value MATCHES "^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$")
    message(FATAL_ERROR "JSON: ${ARGN} is '${value}', not a number")
  endif()
endfunction()

foreach(key renderer gl_version cores llvmpipe_threads)
  require(machine ${key})
endforeach()
require(machine commit)
if(NOT value STREQUAL "smoke")
  message(FATAL_ERROR "JSON: the commit is '${value}', not the one given")
endif()
foreach(key main_to_first_frame_ms scene_init_ms first_frame_ms)
  require_number(startup ${key})
endforeach()
foreach(step tessellation noise_lattice terrain program_compiles texture_load)
  require_number(setup_split ${step}_ms median)
endforeach()

# floor, swap and glyphs, then per shell count: ours, its three options, ours with --msaa 4,
# three peers, the same-triangle floor and the rectangle fill for each model, and one
# full-window fill; the glyphs once more beside the headline count's frames.
string(JSON count LENGTH "${json}" results)
if(NOT count EQUAL 46)
  message(FATAL_ERROR "expected 46 results (3 floors + 2 shell counts x (2 models x 10 + 1 fill) + 1 glyphs), got ${count}")
endif()
math(EXPR last "${count} - 1")
set(seen "")
foreach(i RANGE ${last})
  require(results ${i} workload)
  list(APPEND seen ${value})
  foreach(key draw_ms overlay_ms frame_ms demo_frame_ms draw_cpu_ms overlay_cpu_ms demo_frame_cpu_ms)
    require_number(results ${i} ${key} median)
    string(JSON samples LENGTH "${json}" results ${i} ${key} samples)
    if(NOT samples EQUAL 2)
      message(FATAL_ERROR "results ${i} ${key}: ${samples} samples, expected 2 (--frames 2, --demo-frames 2)")
    endif()
  endforeach()
endforeach()
foreach(workload ours msaa4 peer outer outer1 triangles rect_fill window_fill floor swap glyphs
                 fins gravity wind)
  if(NOT workload IN_LIST seen)
    message(FATAL_ERROR "no result for the workload ${workload}")
  endif()
endforeach()

string(JSON count LENGTH "${json}" ratios)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "expected 4 ratio rows (2 models x 2 shell counts), got ${count}")
endif()
foreach(key ours_over_triangles_cpu ours_over_triangles_wall ours_over_rect_fill_cpu
            ours_over_strongest_cpu ours_over_peer_cpu
            ours_over_window_fill_wall overlay_share fins_over_ours_cpu gravity_over_ours_wall
            wind_over_ours_cpu msaa4_over_ours_cpu)
  require_number(ratios 0 ${key})
endforeach()

# The same-triangle floor and the rectangle fill rasterise exactly the fragments ours does.
string(JSON count LENGTH "${json}" fragments)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "expected 4 fragment counts (2 models x 2 shell counts), got ${count}")
endif()
foreach(i RANGE 3)
  require(fragments ${i} shells)
  set(shells ${value})
  string(JSON perShell LENGTH "${json}" fragments ${i} per_shell)
  require(fragments ${i} total)
  set(total ${value})
  require(fragments ${i} floor_total)
  set(floor ${value})
  require(fragments ${i} rect_fill_total)
  if(NOT perShell EQUAL shells OR total LESS_EQUAL 0 OR NOT value EQUAL total OR NOT floor EQUAL total)
    message(FATAL_ERROR "fragments ${i}: ${perShell} counts for ${shells} shells, ours ${total}, floor ${floor}, rectangles ${value}")
  endif()
endforeach()

string(JSON count LENGTH "${json}" coverage)
if(NOT count EQUAL 12)
  message(FATAL_ERROR "expected 12 coverage checks (3 peers x 2 models x 2 shell counts), got ${count}")
endif()
foreach(i RANGE 11)
  require(coverage ${i} same)
  if(NOT value)
    require(coverage ${i} peer)
    message(FATAL_ERROR "coverage ${i}: the ${value} peer's picture differs from ours")
  endif()
endforeach()
string(JSON count LENGTH "${json}" errors)
if(NOT count EQUAL 0)
  require(errors 0)
  message(FATAL_ERROR "furbench reported an error: ${value}")
endif()

file(STRINGS ${OUT_DIR}/bench.dat panels REGEX "^# panel ")
list(LENGTH panels count)
file(STRINGS ${OUT_DIR}/bench.dat rows REGEX "^[12] [0-9.]+ ")
list(LENGTH rows rowCount)
if(NOT count EQUAL 2 OR NOT rowCount EQUAL 4)
  message(FATAL_ERROR "plot data: ${count} panels and ${rowCount} rows of figures, expected 2 and 4")
endif()
