# Copies a text file for players on Windows: its bytes as they are, with CRLF line ends and
# nothing substituted (configure_file would take every @word@ for a variable).
# cmake -DSOURCE=file -DTARGET=file -P copy_text_crlf.cmake
# file(READ) drops carriage returns and stops at a NUL, so those are looked for in hex.
file(READ "${SOURCE}" hex HEX)
if(hex MATCHES "^(..)*(0d|00)")
    message(FATAL_ERROR "${SOURCE} holds a carriage return or a NUL; keep it with LF line ends")
endif()
if(NOT hex MATCHES "0a$")
    message(FATAL_ERROR "${SOURCE} does not end in a line break")
endif()
file(READ "${SOURCE}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
