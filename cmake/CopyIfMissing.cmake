# cmake -DSOURCE_DIR=... -DTARGET_DIR=... -P CopyIfMissing.cmake
# Copies each file of SOURCE_DIR into TARGET_DIR unless TARGET_DIR already has it: files the
# programs change in their folder (the settings password) are installed once, not on every build.
file(GLOB files "${SOURCE_DIR}/*")
foreach(source ${files})
  get_filename_component(name "${source}" NAME)
  if(NOT EXISTS "${TARGET_DIR}/${name}")
    file(COPY "${source}" DESTINATION "${TARGET_DIR}")
  endif()
endforeach()
