/* Prints the version of the C library it runs on ("2.31"). The launch script
 * picks the SDL 1.2 that can load on the handheld from it; it must ask the
 * handheld's own library, which only a program of the handheld's can. */
#include <gnu/libc-version.h>
#include <stdio.h>

int main(void)
{
    return puts(gnu_get_libc_version()) < 0;
}
