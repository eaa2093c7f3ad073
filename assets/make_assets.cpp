// make_assets OUTDIR: writes OUTDIR/gfx/*.bmp, OUTDIR/sound/* and the icons under OUTDIR/icons/.
#include "assets.h"
#include "icon.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

bool writeFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    // Binary mode keeps the platform from altering bytes, and an existing file is replaced.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the test, so it happens even after a short write; it also flushes
    // buffered bytes, whose failure counts.
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    // Results are ignored because the directories may exist already.
    mkdir((out + "/gfx").c_str(), 0755);
    mkdir((out + "/sound").c_str(), 0755);
    bool ok = writePictures(out.c_str());
    // The call stands before ok, so a failure above does not skip this writer.
    ok = writeSounds(out.c_str()) && ok;
    ok = writeIcon(out.c_str()) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_assets: could not write every file\n");
        return 1;
    }
    return 0;
}
