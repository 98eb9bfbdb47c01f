# Run as a build step (cmake -DSOURCE_DIR=... -DFOLDERS="a;b" -P ...): fails
# when a file of the stage folders includes a path that climbs out of a
# folder ("../engine/engine.h"). The include roots leave every other upward
# include without a file to find, but a quoted include is first looked up beside
# the file that includes it, where ".." reaches every folder of the tree.
set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${file}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes name the folder, never a path out of one:${found}")
endif()
