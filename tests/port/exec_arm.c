/* Preloaded into the host's bash that runs the launch script: an execve of a
 * program built for the handheld's CPU becomes qemu-user running it on the
 * firmware root (UNVEIL_QEMU, UNVEIL_FIRMWARE_ROOT), in the same process and
 * with the script's own environment, so the script's own command starts the
 * game and gets its exit status. The kernel would need a binfmt_misc
 * registration of qemu to do this itself, a change to the system the tests do
 * not make. UNVEIL_GUEST_PRELOAD, when set, is preloaded into the emulated
 * program instead. Each such start is noted in UNVEIL_EXEC_LOG: its process
 * id and program, for the test to signal and check. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int execve_fn(const char *, char *const[], char *const[]);

static int machine_of(const char *path)
{
    unsigned char head[20];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return EM_NONE;
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n != (ssize_t)sizeof head || memcmp(head, ELFMAG, SELFMAG) != 0)
        return EM_NONE;
    return head[EI_DATA] == ELFDATA2LSB ? head[18] | head[19] << 8 : EM_NONE;
}

static const char *value_of(char *const envp[], const char *name)
{
    size_t len = strlen(name);
    for (; envp && *envp; envp++)
        if (strncmp(*envp, name, len) == 0 && (*envp)[len] == '=')
            return *envp + len + 1;
    return NULL;
}

int execve(const char *path, char *const argv[], char *const envp[])
{
    execve_fn *real = (execve_fn *)dlsym(RTLD_NEXT, "execve");
    const char *qemu = value_of(envp, "UNVEIL_QEMU");
    const char *root = value_of(envp, "UNVEIL_FIRMWARE_ROOT");
    int machine = machine_of(path);
    if (!qemu || !root || (machine != EM_AARCH64 && machine != EM_ARM))
        return real(path, argv, envp);

    int argc = 0, envc = 0;
    while (argv[argc])
        argc++;
    while (envp[envc])
        envc++;
    char *args[argc + 10];
    char *env[envc + 1];
    int a = 0, e = 0;
    args[a++] = (char *)qemu;
    args[a++] = (char *)"-L";
    args[a++] = (char *)root;
    /* Through qemu's -E: in qemu's own environment the host's loader would
     * try the guest's library and complain. */
    static char guest_preload[4096];
    const char *guest = value_of(envp, "UNVEIL_GUEST_PRELOAD");
    if (guest && snprintf(guest_preload, sizeof guest_preload, "LD_PRELOAD=%s", guest) <
                     (int)sizeof guest_preload) {
        args[a++] = (char *)"-E";
        args[a++] = guest_preload;
    }
    args[a++] = (char *)"-0";
    args[a++] = argc > 0 ? argv[0] : (char *)path;
    args[a++] = (char *)path;
    for (int i = 1; i < argc; i++)
        args[a++] = argv[i];
    args[a] = NULL;
    /* This library is the host's: the emulated loader could only refuse it. */
    for (int i = 0; i < envc; i++)
        if (strncmp(envp[i], "LD_PRELOAD=", 11) != 0)
            env[e++] = envp[i];
    env[e] = NULL;

    const char *log = value_of(envp, "UNVEIL_EXEC_LOG");
    if (log) {
        FILE *f = fopen(log, "a");
        if (f) {
            fprintf(f, "%d %s\n", (int)getpid(), path);
            fclose(f);
        }
    }
    return real(qemu, args, env);
}
