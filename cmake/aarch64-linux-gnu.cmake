# aarch64-linux-gnu: CMake toolchain for the Linux programs on 64-bit ARM (arm64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(vkr_triplet aarch64-linux-gnu)
set(vkr_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
