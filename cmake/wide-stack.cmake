# wide-stack: fails the Windows build when a function of the library moves a 32- or 64-byte
# vector register to or from the stack with an instruction that needs the address aligned to the
# vector's size. MinGW-w64's GCC cannot realign the Win64 stack, which is aligned to 16 bytes
# only (its wide spill slots are addressed with moves that take any alignment); an aligned move
# there would fault on one call in two or four.
# It reads the library's disassembly, says how many functions with wide registers it looked at
# and how many of their instructions address the stack, and fails too when there are fewer such
# functions than the levels' versions at the time of writing. A failing check removes the
# library, so that the next build makes and checks it again.
#
# cmake -DOBJDUMP=... -DLIBRARY=libvkr.a -DLISTING=wide-stack.txt -P cmake/wide-stack.cmake

# The functions using ymm or zmm registers when this check was written: the AVX2 and AVX-512
# versions of the effects' hot loops.
set(wide_functions_floor 32)
# The moves that fault on an address not aligned to the vector's size.
set(aligned_moves "v(movap[sd]|movdqa(32|64)?|movnt[a-z]*)[ \t]")

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_FILE ${LISTING}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${LIBRARY}")
endif()
# Function headers ("0000000000000000 <name>:"), frame pointers set from the stack pointer and
# the instructions naming a wide register.
file(STRINGS ${LISTING} lines REGEX "(>:$|%rsp\\)?,%rbp$|%[yz]mm[0-9])")

set(function "")
set(function_counted FALSE)
set(frame_pointer FALSE)
set(functions 0)
set(instructions 0)
set(on_stack 0)
set(offending "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
    set(function "${CMAKE_MATCH_1}")
    set(function_counted FALSE)
    set(frame_pointer FALSE)
    continue()
  endif()
  if(NOT line MATCHES "%[yz]mm[0-9]")
    # rbp addresses the stack from here on; elsewhere it is an ordinary register.
    set(frame_pointer TRUE)
    continue()
  endif()
  math(EXPR instructions "${instructions} + 1")
  if(NOT function_counted)
    math(EXPR functions "${functions} + 1")
    set(function_counted TRUE)
  endif()
  if(line MATCHES "\\(%rsp[,)]" OR (frame_pointer AND line MATCHES "\\(%rbp[,)]"))
    math(EXPR on_stack "${on_stack} + 1")
    if(line MATCHES "${aligned_moves}")
      string(STRIP "${line}" line)
      list(APPEND offending "  ${function}: ${line}")
    endif()
  endif()
endforeach()

list(LENGTH offending offences)
message(STATUS "Wide vectors and the stack: ${functions} functions with ${instructions} instructions "
  "on ymm or zmm registers; ${on_stack} address the stack, ${offences} of them with an aligned move")
if(offences GREATER 0)
  list(JOIN offending "\n" listed)
  file(REMOVE ${LIBRARY})
  message(FATAL_ERROR "Aligned moves of wide vectors on the 16-byte-aligned Win64 stack:\n${listed}")
endif()
if(functions LESS wide_functions_floor)
  file(REMOVE ${LIBRARY})
  message(FATAL_ERROR "Only ${functions} functions use wide registers, fewer than the "
    "${wide_functions_floor} wide versions of the hot loops: the check looks at less than before")
endif()
