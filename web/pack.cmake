# Packs the program's WebAssembly inside the linked page: emcc embeds it as
# base64 of the raw bytes; the page carries it gzipped instead (gzip -n: no
# name, no date), and unpacks it with the browser's DecompressionStream.
# cmake -DPAGE=lissajous.html -DWORK=folder -P pack.cmake
set(prefix "wasmBinaryFile=\"data:application/octet-stream;base64,")
set(marker "@PROGRAM_WASM_GZIP@")
file(READ ${PAGE} page)

function(fail why)
  file(REMOVE ${PAGE})  # so that the next build links it again
  message(FATAL_ERROR "${PAGE}: ${why}")
endfunction()

string(FIND "${page}" "${prefix}" at)
string(FIND "${page}" "${marker}" marked)
if(at LESS 0 OR marked LESS 0)
  fail("no embedded program or no place for it")
endif()
string(LENGTH "${prefix}" prefix_length)
math(EXPR from "${at} + ${prefix_length}")
string(SUBSTRING "${page}" ${from} -1 rest)
string(FIND "${rest}" "\"" length)
string(SUBSTRING "${rest}" 0 ${length} raw)

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/program.b64 "${raw}")
execute_process(COMMAND base64 -d ${WORK}/program.b64 OUTPUT_FILE ${WORK}/program.wasm RESULT_VARIABLE failed)
if(failed)
  fail("cannot decode the program")
endif()
execute_process(COMMAND gzip -n -9 -c ${WORK}/program.wasm OUTPUT_FILE ${WORK}/program.wasm.gz RESULT_VARIABLE failed)
if(failed)
  fail("cannot compress the program")
endif()
execute_process(COMMAND base64 -w0 ${WORK}/program.wasm.gz OUTPUT_VARIABLE packed RESULT_VARIABLE failed)
if(failed OR packed STREQUAL "")
  fail("cannot encode the program")
endif()

# The raw copy goes; the packed one takes the page's place for it.
string(SUBSTRING "${page}" 0 ${from} head)
string(SUBSTRING "${rest}" ${length} -1 tail)
set(page "${head}${tail}")
string(REPLACE "${marker}" "${packed}" page "${page}")
file(WRITE ${PAGE}.new "${page}")
file(RENAME ${PAGE}.new ${PAGE})
