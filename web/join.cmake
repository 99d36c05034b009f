# Joins the page's own files into the one shell page that emcc fills with
# the program: its style, its scripts, and the player module's bytes. The
# page's ES modules (MODULES, comma-separated, each after those it imports)
# become one script in one scope: each import is one line, and goes; each
# "export " before a declaration goes.
# The joined script is then printed again without its comments and
# indentation by Emscripten's own JavaScript optimizer (MINIFY: its
# acorn-optimizer.js, run by NODE), so that the page carries no more than it runs.
# cmake -DHTML= -DCSS= -DPLAYER_JS= -DSTRINGS_JS= -DMODULES= -DWASM= -DNODE= -DMINIFY= -DOUT= -P join.cmake
file(READ ${HTML} html)
file(READ ${CSS} css)
file(READ ${PLAYER_JS} player)
file(READ ${STRINGS_JS} strings)
string(REPLACE "," ";" modules "${MODULES}")
set(page "")
foreach(module IN LISTS modules)
  file(READ ${module} text)
  string(REGEX REPLACE "(^|\n)(import [^\n]*;\n)+" "\\1" text "${text}")
  if(text MATCHES "(^|\n)import ")
    message(FATAL_ERROR "${module}: an import that is not one line")
  endif()
  string(REGEX REPLACE "(^|\n)export " "\\1" text "${text}")
  # Lines that are comments alone are for the source, not the page.
  string(REGEX REPLACE "(^|\n)[ ]*//[^\n]*" "\\1" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(APPEND page "${text}\n")
endforeach()
set(page "(function () {\n'use strict';\n\n${page}})();")
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
if(failed OR wasm STREQUAL "")
  message(FATAL_ERROR "cannot read the player module ${WASM}")
endif()
file(WRITE ${OUT}.js "${player}\n${strings}\n${page}\n")
if("$ENV{NODE_PATH}" STREQUAL "")
  set(ENV{NODE_PATH} /usr/share/nodejs)  # where Debian keeps the optimizer's acorn
endif()
execute_process(COMMAND ${NODE} ${MINIFY} ${OUT}.js minifyWhitespace OUTPUT_VARIABLE script RESULT_VARIABLE failed)
file(REMOVE ${OUT}.js)
if(failed OR script STREQUAL "")
  message(FATAL_ERROR "cannot print the page's script without its spaces (${MINIFY})")
endif()
string(REPLACE "{{{ PLAYER_WASM }}}" "${wasm}" script "${script}")
string(REPLACE "{{{ STYLE }}}" "${css}" html "${html}")
string(REPLACE "{{{ PAGE }}}" "${script}" html "${html}")
file(WRITE ${OUT}.new "${html}")
file(RENAME ${OUT}.new ${OUT})
