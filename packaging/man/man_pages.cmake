# The manual pages of both programs: installed compressed on Linux, shipped
# as plain text in the Windows zip. The version comes from project().
# Included, not added as a folder, so that the packaging folder's own rules
# can depend on what these rules make.
set(man_pages Zandrel.1 zandrel-image.1)
set(man_dir ${CMAKE_CURRENT_LIST_DIR})
set(man_out ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(man_page IN LISTS man_pages)
  configure_file(${man_dir}/${man_page} ${man_out}/${man_page} @ONLY)
endforeach()

if(WIN32)
  # groff of the build machine renders them (Debian's groff-base).
  find_program(ZANDREL_GROFF groff REQUIRED)
  set(man_texts)
  foreach(man_page IN LISTS man_pages)
    string(REGEX REPLACE "\\.1$" ".txt" man_text ${man_page})
    add_custom_command(OUTPUT ${man_out}/${man_text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${ZANDREL_GROFF} -DPAGE=${man_out}/${man_page} -DTEXT=${man_out}/${man_text}
              -P ${man_dir}/render_text.cmake
      DEPENDS ${man_out}/${man_page} ${man_dir}/render_text.cmake
      COMMENT "Rendering ${man_text}"
      VERBATIM)
    list(APPEND man_texts ${man_out}/${man_text})
  endforeach()
  set(ZANDREL_MAN_TEXTS ${man_texts})
else()
  find_program(ZANDREL_GZIP gzip REQUIRED)
  set(man_compressed)
  foreach(man_page IN LISTS man_pages)
    # -n: no name or time in the gzip header, so the package is the same every build.
    add_custom_command(OUTPUT ${man_out}/${man_page}.gz
      COMMAND ${ZANDREL_GZIP} -9nkf ${man_out}/${man_page}
      DEPENDS ${man_out}/${man_page}
      VERBATIM)
    list(APPEND man_compressed ${man_out}/${man_page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_compressed})
  install(FILES ${man_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
