# Writes the hash of the linked trivane.wasm into trivane.js, where the page hands it to the game as the name
# of its build (src/engine/web/Storage.js).
file(SHA256 ${WASM} hash)
string(SUBSTRING ${hash} 0 32 hash)
file(READ ${JS} js)
string(REPLACE "TRIVANE_BUILD_HASH_TO_BE_WRITTEN_BY_THE_LINK" ${hash} out "${js}")
if(out STREQUAL js)
  message(FATAL_ERROR "${JS} has no place for the build's hash")
endif()
file(WRITE ${JS} "${out}")
