// Draws the nine skin bitmaps into a folder (resources/generated):
//   hushwarden_skin_art OUTPUT_FOLDER
#include <cstdio>
#include <string>

#include "editor/SkinArt.h"

// Draws each entry of skinBitmapFiles on a fresh Surface and writes it under the entry's name,
// stopping with status 1 at the first failure; bitmaps written before that stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    for (const SkinBitmapFile& f : skinBitmapFiles) {
        Surface s;
        const std::string path = std::string(argv[1]) + "/" + f.name + ".bmp";
        if (!drawSkinArt(f.id, s) || !writeBmpFile(path.c_str(), s)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
