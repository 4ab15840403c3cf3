# Renders the manual page PAGE as plain UTF-8 text with CRLF line ends into
# TEXT: what Notepad shows as the page, without bold or underline.
execute_process(
  COMMAND ${GROFF} -k -man -Tutf8 -P-cbou -rLL=78n -rHY=0 ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE problems
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (${result}): ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
