# The include edges between the folders of src/: a library's files may
# include "<folder>/..." only for their own folder and the folders of the
# libraries it links, directly or through them. The folder of src/ named
# F is the library zandrel_F.

include(${CMAKE_CURRENT_LIST_DIR}/ZandrelLinks.cmake)

# Appends to the list `out` a line for each include in a file of
# `source_root`/`folder` (subfolders included) of a folder among `folders`
# that is not in `allowed`, naming the file and the edge.
function(zandrel_wrong_includes source_root folder allowed folders out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
    ${source_root}/${folder}/*.h ${source_root}/${folder}/*.cpp ${source_root}/${folder}/*.c)
  list(SORT files)
  set(wrong ${${out}})
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" included "${line}")
      if(included IN_LIST folders AND NOT included IN_LIST allowed)
        file(RELATIVE_PATH shown ${source_root}/.. ${file})
        list(APPEND wrong "  ${shown} includes \"${included}/...\": ${folder} -> ${included}, but zandrel_${folder} does not link zandrel_${included}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${wrong} PARENT_SCOPE)
endfunction()

# The folders `target` may include: its own and those of every zandrel_
# library it links, directly or through another.
function(zandrel_linked_folders target own out)
  zandrel_link_edges(${target} linking linked PROPERTIES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  set(folders ${own})
  foreach(lib IN LISTS linked)
    if(lib MATCHES "^zandrel_(.*)$" AND TARGET ${lib})
      list(APPEND folders ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Checks every folder of `folders` (each the library zandrel_<folder>) under
# `source_root` against the links of its library; fails the configuration,
# naming each file and edge, when one includes what its library may not.
function(zandrel_check_include_edges source_root)
  set(folders ${ARGN})
  set(wrong)
  foreach(folder IN LISTS folders)
    zandrel_linked_folders(zandrel_${folder} ${folder} allowed)
    zandrel_wrong_includes(${source_root} ${folder} "${allowed}" "${folders}" wrong)
  endforeach()
  if(wrong)
    list(JOIN wrong "\n" text)
    message(FATAL_ERROR "Include edges that the libraries' links do not allow:\n${text}")
  endif()
endfunction()
