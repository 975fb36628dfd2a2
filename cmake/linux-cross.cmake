# linux-cross: what the ARM toolchain files share: Debian's cross compiler for vkr_triplet, the
# multiarch libraries of that triplet (scripts/setup.sh deb-ARCH), and qemu-user (vkr_qemu) to
# run what is built. Build-machine programs never come from the target's tree.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${vkr_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${vkr_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${vkr_triplet})
set(CMAKE_CROSSCOMPILING_EMULATOR ${vkr_qemu} -L /)

set(CMAKE_FIND_ROOT_PATH /usr/${vkr_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${vkr_triplet}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
