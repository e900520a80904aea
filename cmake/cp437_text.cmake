# cmake -DINPUT=… -DOUTPUT=… -DICONV=… -P cp437_text.cmake
# A UTF-8 text with LF line ends as a Windows console reads it with `type`: code page 437 with
# CR LF. The line that names the file's encoding names the new one. A character that code page
# 437 has no byte for fails the build.
file(READ "${INPUT}" text)
string(REPLACE "(Diese Datei ist in UTF-8 geschrieben. / This file is written in UTF-8.)"
               "(Diese Datei ist in Codepage 437 geschrieben. / This file is in code page 437.)"
               text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
set(crlf "${OUTPUT}.utf8")
file(WRITE "${crlf}" "${text}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP437 "${crlf}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE failed)
file(REMOVE "${crlf}")
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${INPUT}: not every character has a code page 437 byte")
endif()
