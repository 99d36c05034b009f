// replay.cpp - a fuzz target run over the inputs kept in its corpus, one
// after another, with no fuzzing engine: the corpus as a quick test.
// usage: TARGET DIR...  (status 0 once every input has run)
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv) {
    long inputs = 0;
    for (int i = 1; i < argc; ++i) {
        DIR *d = opendir(argv[i]);
        if (!d) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream f(std::string(argv[i]) + "/" + e->d_name, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
            ++inputs;
        }
        closedir(d);
    }
    if (inputs == 0) {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 1;
    }
    std::printf("%ld inputs\n", inputs);
    return 0;
}
