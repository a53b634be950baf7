# cmake -DSOURCE_DIR=... -DTARGET_DIR=... -DRECORD=... -P CopyShipped.cmake
# Puts each shipped file of SOURCE_DIR into the program folder TARGET_DIR, without undoing what the
# studio or the programs changed there (a template the designer saved, a language file with
# burning enabled). RECORD lists the digest of each file as it was last put there: a file that
# still has it is the build's own and follows the shipped one; a file that differs is kept; a
# missing file is put back. A folder without a record was overwritten by every earlier build,
# so it is overwritten once more.
file(GLOB files LIST_DIRECTORIES false "${SOURCE_DIR}/*")
set(record_exists FALSE)
if(EXISTS "${RECORD}")
  set(record_exists TRUE)
  file(STRINGS "${RECORD}" lines)
  foreach(line ${lines})
    if(line MATCHES "^([0-9a-f]+) (.+)$")
      set("installed_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
file(MAKE_DIRECTORY "${TARGET_DIR}")
set(new_record "")
foreach(source ${files})
  get_filename_component(name "${source}" NAME)
  set(target "${TARGET_DIR}/${name}")
  file(SHA256 "${source}" shipped)
  set(put TRUE)
  if(EXISTS "${target}")
    file(SHA256 "${target}" present)
    if(present STREQUAL shipped)
      set(put FALSE)
    elseif(record_exists AND NOT present STREQUAL "${installed_${name}}")
      # Changed in the folder: the studio's, kept; its digest stays the one the build put there.
      set(put FALSE)
      set(shipped "${installed_${name}}")
      message(STATUS "Kept ${target}, changed in the program folder; "
                     "delete it and build again for the shipped one.")
    endif()
  endif()
  if(put)
    file(COPY_FILE "${source}" "${target}.new")
    file(RENAME "${target}.new" "${target}")
  endif()
  if(shipped)
    string(APPEND new_record "${shipped} ${name}\n")
  endif()
endforeach()
file(WRITE "${RECORD}.new" "${new_record}")
file(RENAME "${RECORD}.new" "${RECORD}")
