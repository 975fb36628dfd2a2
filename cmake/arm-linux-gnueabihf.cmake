# arm-linux-gnueabihf: CMake toolchain for the Linux programs on 32-bit ARM (armhf: ARMv7, hard
# float).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(vkr_triplet arm-linux-gnueabihf)
set(vkr_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
