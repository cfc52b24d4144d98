# vorlith_add_instruction_set_objects(TARGET NAME SOURCE FILE FLAGS ... DEFINE MACRO)
#
# Compiles FILE on its own, as the object library NAME, with FLAGS (the
# instruction set of a vector form) and MACRO defined, and adds its objects
# to TARGET. Code built for the baseline processor then never carries wider
# instructions; only a dispatch decides at run time which form runs.
function(vorlith_add_instruction_set_objects target name)
  cmake_parse_arguments(PARSE_ARGV 2 objects "" "SOURCE;DEFINE" "FLAGS")
  add_library(${name} OBJECT ${objects_SOURCE})
  target_compile_options(${name} PRIVATE ${objects_FLAGS})
  target_compile_definitions(${name} PRIVATE ${objects_DEFINE})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction()
