# Copies a text file for players on Windows: its bytes as they are, with CRLF line ends and
# nothing substituted (configure_file would take every @word@ for a variable).
# cmake -DSOURCE=file -DTARGET=file -P copy_text_crlf.cmake
file(READ "${SOURCE}" text)
if(text MATCHES "\r")
    message(FATAL_ERROR "${SOURCE} holds a carriage return; keep it with LF line ends")
endif()
if(NOT text MATCHES "\n$")
    message(FATAL_ERROR "${SOURCE} does not end in a line break")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
