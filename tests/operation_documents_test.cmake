# The generator of the SDK's operation table on small document folders: a document's header
# lines are taken off and its effect carried, the rest kept byte for byte; a document without
# an effect, or with one it does not know, fails the build naming the file. Run as
# `cmake -DGENERATOR=… -DWORK=… -P`.

# Runs the generator on one folder holding a.graphql with `content`; sets `output` to what it
# wrote and `result`/`errors` to its exit status and messages.
function(generate content)
  set(dir "${WORK}/documents")
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${dir}/a.graphql" "${content}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DDOCUMENTS_DIR=${dir}" "-DOUTPUT=${WORK}/out.inc"
    -P "${GENERATOR}" RESULT_VARIABLE status ERROR_VARIABLE messages)
  set(output "")
  if(EXISTS "${WORK}/out.inc")
    file(READ "${WORK}/out.inc" output)
  endif()
  set(output "${output}" PARENT_SCOPE)
  set(result "${status}" PARENT_SCOPE)
  # CMake wraps its messages: compare them with the line breaks and indents made one space.
  string(REGEX REPLACE "[ \t\n]+" " " messages "${messages}")
  set(errors "${messages}" PARENT_SCOPE)
endfunction()

function(expect_refused content words)
  generate("${content}")
  if(result EQUAL 0)
    message(FATAL_ERROR "accepted: ${content}")
  endif()
  if(NOT errors MATCHES "a\\.graphql.*${words}")
    message(FATAL_ERROR "refused without naming the file and \"${words}\": ${errors}")
  endif()
endfunction()

set(body "\nquery a {\n\tx\n}\n")
generate("# effect: run\n${body}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a good document was refused: ${errors}")
endif()
string(FIND "${output}" "{\"a\", R\"graphql(${body})graphql\", Effect::Run, \"x\"}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the document, its effect or its root field is not as written:\n${output}")
endif()

# The root field is the key the answer uses: an alias when the field has one.
generate("# effect: read\n\nquery a ($v: Int) {\n\tb: x(n: $v) {\n\t\ty\n\t}\n}\n")
if(NOT output MATCHES "Effect::Read, \"b\"}")
  message(FATAL_ERROR "the alias is not the root field:\n${output}")
endif()

expect_refused("${body}" "must start with a line \"# effect: read\\|change\\|run\"")
expect_refused("# effect: maybe\n${body}" "effect \"maybe\" is none of read\\|change\\|run")
expect_refused("# effect: read\n# owner: x\n${body}" "unknown header line \"# owner: x\"")
expect_refused("# effect: read\n\nquery a {\n}\n" "no field in the document's selection set")
