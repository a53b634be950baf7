# cmake -DSOURCE_DIR=... -DTARGET_DIR=... -DRECORD=... [-DMERGE_TOOL=...] -P CopyShipped.cmake
# Puts each shipped file of SOURCE_DIR into the program folder TARGET_DIR, without undoing what the
# studio or the programs changed there (a template the designer saved, a language file with
# burning enabled). RECORD lists the digest of each file as it was last put there: a file that
# still has it is the build's own and follows the shipped one; a file that differs is kept; a
# missing file is put back. Without a record (a folder from before it, or the record lost) the
# build cannot tell its own copy from the studio's, so a file that differs is kept too.
# A kept language or printouts file is given by MERGE_TOOL what the shipped one has and it lacks
# (the texts of a newer version, the default template), the studio's own content untouched.
file(GLOB files LIST_DIRECTORIES false "${SOURCE_DIR}/*")
set(mergeable "^((Burner)?(Polish|English|French|Dutch)\\.ini|VimagoPrintouts[A-Za-z]*\\.xml)$")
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
    elseif(NOT present STREQUAL "${installed_${name}}")
      # Changed in the folder, or not known to be the build's: the studio's, kept; its digest
      # stays the one the build put there (none without a record).
      set(put FALSE)
      set(shipped "${installed_${name}}")
      if(record_exists)
        message(STATUS "Kept ${target}, changed in the program folder; "
                       "delete it and build again for the shipped one.")
      else()
        message(STATUS "Kept ${target}, which differs from the shipped one: without ${RECORD} "
                       "the build cannot tell its own copy from one the studio changed; "
                       "delete it and build again for the shipped one.")
      endif()
      if(MERGE_TOOL AND name MATCHES "${mergeable}")
        execute_process(COMMAND "${MERGE_TOOL}" "${source}" "${target}" RESULT_VARIABLE merged
          OUTPUT_VARIABLE said ERROR_VARIABLE failed
          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
        if(said)
          message(STATUS "${said}")
        endif()
        if(NOT merged EQUAL 0)
          message(WARNING "${failed}")
        endif()
      endif()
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
