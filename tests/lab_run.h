// lab_run.h - the lab's tests' ways to run the tool in a shell and FFmpeg,
// and to read what they print: lines, and a CSV's rows (each target
// defines SNAPSHOT_BIN, the tool's path).
#ifndef TESTS_LAB_RUN_H
#define TESTS_LAB_RUN_H

#include <sstream>
#include <string>
#include <vector>

#include "child.h"

// A shell script run with the tool as $0 and args as $1...
inline Result sh(const std::string &script, const std::vector<std::string> &args = {}) {
    std::vector<std::string> argv{"/bin/sh", "-c", script, SNAPSHOT_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, "/dev/null", this_env(), milliseconds(60000));
}

// FFmpeg, quiet but for its errors, over files it may overwrite.
inline Result ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/ffmpeg", "-v", "error", "-y"});
    return run(args);
}

// A text's lines, without their ends.
inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A CSV's rows after its header, each as its fields.
inline std::vector<std::vector<std::string>> rows(const std::string &csv) {
    std::vector<std::vector<std::string>> out;
    const std::vector<std::string> all = lines(csv);
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream in(all[i]);
        while (std::getline(in, field, ',')) f.push_back(field);
        if (!all[i].empty() && all[i].back() == ',') f.push_back("");
        out.push_back(f);
    }
    return out;
}

inline double number(const std::string &s) { return std::stod(s); }

#endif
