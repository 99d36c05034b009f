# Joins the page's own files into the one shell page that emcc fills with
# the program: its style, its scripts, and the player module's bytes.
# cmake -DHTML= -DCSS= -DPLAYER_JS= -DSTRINGS_JS= -DPAGE_JS= -DWASM= -DOUT= -P join.cmake
file(READ ${HTML} html)
file(READ ${CSS} css)
file(READ ${PLAYER_JS} player)
file(READ ${STRINGS_JS} strings)
file(READ ${PAGE_JS} page)
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
if(failed OR wasm STREQUAL "")
  message(FATAL_ERROR "cannot read the player module ${WASM}")
endif()
string(REPLACE "{{{ PLAYER_WASM }}}" "${wasm}" player "${player}")
string(REPLACE "{{{ STYLE }}}" "${css}" html "${html}")
string(REPLACE "{{{ PAGE }}}" "${player}\n${strings}\n${page}" html "${html}")
file(WRITE ${OUT}.new "${html}")
file(RENAME ${OUT}.new ${OUT})
