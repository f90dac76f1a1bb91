// nb_sound_synth OUTPUT_DIR: writes every game sound clip as <Name>.wav and a clips.txt of lengths.
#include "content/sounds/Clips.h"
#include "content/sounds/Wav.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Exits with 2 for a wrong argument count and 1 for file trouble. The first clip that fails ends
// the run and leaves the files already written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nb_sound_synth OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "nb_sound_synth: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    // Opened before any clip is made, so a folder that cannot be written to ends the run before
    // the synthesis starts.
    std::ofstream list(dir / "clips.txt", std::ios::trunc);
    if (!list) {
        std::fprintf(stderr, "nb_sound_synth: cannot open %s for writing\n", (dir / "clips.txt").c_str());
        return 1;
    }
    for (const nb::sound::ClipRecipe& clip : nb::sound::AllClips()) {
        nb::sound::Buffer buffer = clip.make();
        std::string failure = nb::sound::WriteWav((dir / (std::string(clip.name) + ".wav")).string(), buffer);
        if (!failure.empty()) {
            std::fprintf(stderr, "nb_sound_synth: %s\n", failure.c_str());
            return 1;
        }
        char line[96];
        // The length comes from the sample count: 26460 samples at 44100 Hz print as 0.600.
        std::snprintf(line, sizeof line, "%s %.3f\n", clip.name, buffer.Seconds());
        list << line;
    }
    // The insertions above are not checked one by one; a failed one leaves the stream in an error
    // state that shows here.
    if (!list.flush()) {
        std::fprintf(stderr, "nb_sound_synth: failed writing %s\n", (dir / "clips.txt").c_str());
        return 1;
    }
    return 0;
}
