/* Force-included into everything the handheld port builds against an older
 * Debian's glibc (scripts/sysroot_libc_flags.sh). glibc 2.29 gave exp, exp2,
 * log, log2 and pow new symbol versions; tying them to their first ones keeps
 * every program and library of the port loadable on glibc 2.28. The old
 * versions are the same functions with the old error handling (errno rather
 * than SVID's matherr), which nothing here relies on. */
#ifndef UNVEIL_GLIBC_FLOOR_H
#define UNVEIL_GLIBC_FLOOR_H

#if defined(__x86_64__)
#define UNVEIL_GLIBC_FIRST "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define UNVEIL_GLIBC_FIRST "GLIBC_2.17"
#elif defined(__arm__)
#define UNVEIL_GLIBC_FIRST "GLIBC_2.4"
#else
#error "no first glibc version known for this CPU"
#endif

__asm__(".symver exp,exp@" UNVEIL_GLIBC_FIRST);
__asm__(".symver exp2,exp2@" UNVEIL_GLIBC_FIRST);
__asm__(".symver log,log@" UNVEIL_GLIBC_FIRST);
__asm__(".symver log2,log2@" UNVEIL_GLIBC_FIRST);
__asm__(".symver pow,pow@" UNVEIL_GLIBC_FIRST);

#endif
